#ifndef MEDIAGEN_NOISE_H
#define MEDIAGEN_NOISE_H

#include <cstdint>

// Seeded noise for the generated media. Everything is integer hashing and
// plain float arithmetic, so the same seed gives the same bytes on every
// build; the standard library's random distributions are avoided because
// their output is not fixed across library versions.
namespace mediagen
{
    std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed);  // well-mixed bits of a lattice point
    float         unitHash(std::int32_t x, std::int32_t y, std::uint32_t seed); // [0, 1) from a lattice point

    // Smooth gradient noise in about [-1, 1]. A period > 0 makes it tile
    // every `period` units in both directions.
    float gradientNoise(float x, float y, std::uint32_t seed, int period = 0);

    // Sums of octaves of gradient noise (each octave twice the frequency,
    // `gain` times the amplitude), normalised to about [-1, 1].
    float fractalNoise(float x, float y, int octaves, std::uint32_t seed,
                       float gain = 0.5f, int period = 0);

    // Ridged octaves: sharp crests where the noise crosses zero, as on
    // eroded mountain ridges. Result in about [0, 1].
    float ridgedNoise(float x, float y, int octaves, std::uint32_t seed);

    float smoothstep(float edge0, float edge1, float x);
    float lerp(float a, float b, float t);
    float clamp01(float x);
}

#endif
