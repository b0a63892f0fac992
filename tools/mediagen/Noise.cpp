/*
 * Turns integer lattice points into seeded hash bits and builds smooth gradient noise from them,
 * then stacks octaves of that noise into fractal and ridged sums; the small helpers at the end
 * serve all of these. gradientNoise asks gradientDot for the four corners of the cell around a
 * point and blends them with a quintic fade. gradientDot wraps each corner by the period before
 * hashing it to pick a direction, which is what makes a period tile. fractalNoise and ridgedNoise
 * shift the seed per octave, so each octave hashes its own lattice.
 */
#include "Noise.h"

#include <cmath>

namespace mediagen
{

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float unitHash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    // Keeps the top 24 bits, which a float holds exactly, and scales them by 2^-24, so the largest
    // result is 1 - 2^-24 and 1 itself is never reached.
    return static_cast<float>(hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace
{
    int wrap(int i, int period)
    {
        // A period of zero or less means no tiling, so lattice coordinates pass through unchanged.
        if (period <= 0)
            return i;
        // C++ % keeps the sign of i, so -1 % 4 is -1; adding the period maps it to 3, keeping
        // corners left of zero on the same tiled lattice as those to the right.
        int r = i % period;
        return r < 0 ? r + period : r;
    }

    float gradientDot(int ix, int iy, float dx, float dy, std::uint32_t seed, int period)
    {
        // Eight evenly spread directions keep the noise free of axis bias.
        static const float directions[8][2] = {
            { 1.0f, 0.0f}, { 0.70710678f, 0.70710678f}, {0.0f, 1.0f}, {-0.70710678f, 0.70710678f},
            {-1.0f, 0.0f}, {-0.70710678f,-0.70710678f}, {0.0f,-1.0f}, { 0.70710678f,-0.70710678f},
        };
        // The low three bits of the wrapped corner's hash pick one of the eight directions, so
        // corners a whole period apart always get the same gradient.
        const float* g = directions[hash(wrap(ix, period), wrap(iy, period), seed) & 7u];
        return g[0] * dx + g[1] * dy;
    }

    float fade(float t)
    {
        // This is 6t^5 - 15t^4 + 10t^3: it runs from 0 at t=0 to 1 at t=1 with zero first and
        // second derivatives at both ends, so neighbouring cells join smoothly; fade(0.5) is 0.5.
        return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    }
}

float gradientNoise(float x, float y, std::uint32_t seed, int period)
{
    // floor rather than truncation, so x = -0.3 lands in cell -1 with dx = 0.7 instead of cell 0
    // with a negative offset.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float dx = x - fx;
    const float dy = y - fy;

    // Each corner's gradient is dotted with the offset from that corner to the point, so the noise
    // is exactly zero on every lattice point.
    const float n00 = gradientDot(ix,     iy,     dx,        dy,        seed, period);
    const float n10 = gradientDot(ix + 1, iy,     dx - 1.0f, dy,        seed, period);
    const float n01 = gradientDot(ix,     iy + 1, dx,        dy - 1.0f, seed, period);
    const float n11 = gradientDot(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, seed, period);

    const float u = fade(dx);
    const float v = fade(dy);
    // The raw range is about [-0.7, 0.7]; scale it to about [-1, 1].
    return 1.41f * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

float fractalNoise(float x, float y, int octaves, std::uint32_t seed, float gain, int period)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float norm = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // The frequency doubles each octave, so the tile must double in lattice units too: period
        // 4 gives 4, 8 and 16 over three octaves, all covering the same span of x.
        const int octavePeriod = period > 0 ? period << i : 0;
        sum += amplitude * gradientNoise(x * frequency, y * frequency, seed + 101u * i, octavePeriod);
        norm += amplitude;
        amplitude *= gain;
        frequency *= 2.0f;
    }
    // Dividing by the sum of amplitudes keeps the range near [-1, 1] whatever the octave count:
    // gain 0.5 over three octaves gives norm 1.75. At least one octave is needed, or norm stays 0.
    return sum / norm;
}

float ridgedNoise(float x, float y, int octaves, std::uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float norm = 0.0f;
    float frequency = 1.0f;
    float weight = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // 1 - |n| peaks at 1 where the noise crosses zero and falls off on both sides, turning
        // zero lines into crests; squaring narrows them.
        float ridge = 1.0f - std::fabs(gradientNoise(x * frequency, y * frequency, seed + 131u * i));
        ridge *= ridge;
        // Finer octaves show mostly on the crests, as erosion leaves them.
        ridge *= weight;
        // The next octave is scaled by this octave's ridge times 1.5, capped at 1: a ridge above
        // two thirds passes it through fully, while a valley near 0 nearly silences it.
        weight = clamp01(ridge * 1.5f);
        sum += amplitude * ridge;
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / norm;
}

float smoothstep(float edge0, float edge1, float x)
{
    // edge0 and edge1 must differ; x at or below edge0 gives 0 and x at or above edge1 gives 1.
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

}
