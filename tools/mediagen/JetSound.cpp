#include "Generators.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace mediagen
{

namespace
{
    const int       SAMPLE_RATE  = 22050;       // samples a second, mono
    const int       LOOP_SAMPLES = SAMPLE_RATE; // one second
    const double    PI           = 3.14159265358979323846;
    const std::uint32_t SEED     = 0x6a657431;

    // A band of noise as a sum of sine partials, one a hertz from `lowest` to
    // `highest`, each with a seeded phase and an amplitude falling with
    // frequency. Every partial makes whole cycles in the loop, so the loop's
    // end meets its start without a step.
    void addNoiseBand(std::vector<double>& samples, int lowest, int highest, double level, std::uint32_t seed)
    {
        for (int hertz = lowest; hertz <= highest; ++hertz)
        {
            const double amplitude = level / std::sqrt(static_cast<double>(hertz));
            const double phase = 2 * PI * unitHash(hertz, 0, seed);
            const double step = 2 * PI * hertz / SAMPLE_RATE;
            // A rotating phasor: two multiplications a sample instead of a sine.
            double re = std::cos(phase), im = std::sin(phase);
            const double stepRe = std::cos(step), stepIm = std::sin(step);
            for (double& sample : samples)
            {
                sample += amplitude * im;
                const double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        }
    }

    // The turbine's whine: a tone and its fifth, swelling a little twice a loop.
    void addWhine(std::vector<double>& samples, double level)
    {
        const int    tones[]  = {880, 1320};
        const double shares[] = {1.0, 0.45};
        const int    swells   = 2;
        for (int i = 0; i < LOOP_SAMPLES; ++i)
        {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            const double swell = 0.85 + 0.15 * std::sin(2 * PI * swells * t);
            for (int k = 0; k < 2; ++k)
                samples[i] += level * shares[k] * swell * std::sin(2 * PI * tones[k] * t);
        }
    }

    void put16(std::ofstream& out, std::uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
    void put32(std::ofstream& out, std::uint32_t v) { put16(out, std::uint16_t(v & 0xffff)); put16(out, std::uint16_t(v >> 16)); }
}

void writeJetSound(const std::string& folder)
{
    std::vector<double> samples(LOOP_SAMPLES, 0.0);
    addNoiseBand(samples, 30, 400, 1.0, SEED);        // the rumble
    addNoiseBand(samples, 401, 4000, 0.5, SEED + 1);  // the roar
    addWhine(samples, 0.18);

    // Loud but clear of clipping.
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    const double scale = 0.8 * 32767 / peak;

    const std::string path = folder + "/jet.wav";
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t dataBytes = LOOP_SAMPLES * 2;
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);                 // size of the format chunk
    put16(out, 1);                  // PCM
    put16(out, 1);                  // mono
    put32(out, SAMPLE_RATE);
    put32(out, SAMPLE_RATE * 2);    // bytes a second
    put16(out, 2);                  // bytes a frame
    put16(out, 16);                 // bits a sample
    out.write("data", 4);
    put32(out, dataBytes);
    for (double s : samples)
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * scale))));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}
