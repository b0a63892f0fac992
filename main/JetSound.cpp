/*
 * Turns a RIFF WAVE file into a sound recording and opens the sound device with it on a separate
 * task, so construction only reads and checks the file. Each update polls that task and takes the
 * opened loop once it is ready. It then ramps a level between 0 and 1 and sends the loop a pitch
 * and gain derived from that level, along with the ship and camera positions. The destructor waits
 * for a device still opening before stopping the loop.
 */
#include "JetSound.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>

namespace
{
    // A browser's page has no threads to start (its program is built
    // without them): there the work runs when it is first waited for.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const std::launch DEVICE_OPENING = std::launch::deferred;
#else
    const std::launch DEVICE_OPENING = std::launch::async;
#endif

    // How the level turns into what is heard.
    const Ogre::Real RAMP_SECONDS   = 0.5f;   // rest to full thrust, and back
    // Pitch and gain move linearly with the level: at level 0.5 the pitch is 1.0 and the gain is
    // 0.675.
    const Ogre::Real PITCH_AT_REST  = 0.7f;
    const Ogre::Real PITCH_AT_FULL  = 1.3f;
    const Ogre::Real GAIN_AT_REST   = 0.35f;
    const Ogre::Real GAIN_AT_FULL   = 1.0f;
    // The WAVE file's limits: what a sound card plays.
    const int        LOWEST_RATE    = 8000;
    const int        HIGHEST_RATE   = 192000;

    [[noreturn]] void refuse(const Ogre::String& fileName, const Ogre::String& why)
    {
        OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                    "The sound " + fileName + " cannot be played: " + why, "JetSound");
    }

    std::uint32_t little32(const std::uint8_t* at)
    {
        // The top byte is widened before its shift, so a value of 0x80 or more in bit 31 does not
        // overflow a signed int.
        return at[0] | (at[1] << 8) | (at[2] << 16) | (std::uint32_t(at[3]) << 24);
    }

    std::uint16_t little16(const std::uint8_t* at)
    {
        return std::uint16_t(at[0] | (at[1] << 8));
    }
}

sound::Recording JetSound::parseWave(const std::vector<std::uint8_t>& bytes, const Ogre::String& fileName)
{
    // The header is "RIFF", a 32-bit size that is not checked here, then "WAVE". Each chunk is a
    // four-letter tag and a 32-bit size, followed by its body.
    const std::size_t HEADER = 12, CHUNK_HEADER = 8, FORMAT_SIZE = 16;
    if (bytes.size() < HEADER || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        refuse(fileName, "it is no RIFF WAVE file");

    sound::Recording recording{0, 0, 0, {}};
    bool haveFormat = false, haveData = false;
    std::size_t at = HEADER;
    // Chunks other than "fmt " and "data" are skipped. Reading stops at the first data chunk, so
    // anything after it is ignored.
    while (at + CHUNK_HEADER <= bytes.size() && !haveData)
    {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t size = little32(chunk + 4);
        // The size is compared against the bytes left rather than adding it to `at`, so a huge
        // size cannot wrap. The loop condition keeps the subtraction from underflowing.
        if (size > bytes.size() - at - CHUNK_HEADER)
            refuse(fileName, "it is cut short");
        const std::uint8_t* body = chunk + CHUNK_HEADER;
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size < FORMAT_SIZE)
                refuse(fileName, "its format chunk is cut short");
            const int PCM = 1;
            if (little16(body) != PCM)
                refuse(fileName, "its samples are not PCM");
            recording.channels = little16(body + 2);
            // A rate beyond 32-bit int range is capped to one above the highest before the cast,
            // so it still fails the range check below.
            recording.sampleRate = static_cast<int>(std::min<std::uint32_t>(little32(body + 4), HIGHEST_RATE + 1));
            recording.bitsPerSample = little16(body + 14);
            if (recording.channels != 1 && recording.channels != 2)
                refuse(fileName, std::to_string(recording.channels) + " channels (1 or 2 play)");
            if (recording.bitsPerSample != 8 && recording.bitsPerSample != 16)
                refuse(fileName, std::to_string(recording.bitsPerSample) + " bits a sample (8 or 16 play)");
            if (recording.sampleRate < LOWEST_RATE || recording.sampleRate > HIGHEST_RATE)
                refuse(fileName, "a rate of " + std::to_string(little32(body + 4)) + " samples a second");
            haveFormat = true;
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            if (!haveFormat)
                refuse(fileName, "its samples come before their format");
            // Bytes per sample frame: for example, 2 channels at 16 bits give 4.
            const std::size_t frame = recording.channels * recording.bitsPerSample / 8;
            if (size < frame)
                refuse(fileName, "it holds no samples");
            // A trailing partial frame is dropped. With a size of 10 and 4-byte frames, 8 bytes
            // are kept.
            recording.samples.assign(body, body + (size - size % frame));
            haveData = true;
        }
        at += CHUNK_HEADER + size + (size & 1);   // chunks are padded to even sizes
    }
    if (!haveData)
        refuse(fileName, haveFormat ? "it holds no samples" : "it has no format chunk");
    return recording;
}

JetSound::JetSound(const Ogre::String& fileName, const Ogre::String& group)
    : loop(nullptr), currentLevel(0), muted(false)
{
    // A bad file is refused whether or not there is a device to play it.
    Ogre::DataStreamPtr stream = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, group);
    std::vector<std::uint8_t> bytes(stream->size());
    if (stream->read(bytes.data(), bytes.size()) != bytes.size())
        refuse(fileName, "it could not be read whole");
    // The file is parsed here, on the constructing thread, so a bad file throws from the
    // constructor. The task only receives the parsed recording.
    opening = std::async(DEVICE_OPENING, [recording = parseWave(bytes, fileName)] {
        OpenedDevice opened;
        opened.loop = sound::startLoop(recording, opened.logLines);
        return opened;
    });
}

JetSound::~JetSound()
{
    // get() invalidates the future, so the opened device is taken at most once.
    if (opening.valid())
        takeOpenedDevice();
    sound::stopLoop(loop);
}

void JetSound::takeOpenedDevice()
{
    // This blocks until the task is done; a deferred task runs here.
    OpenedDevice opened = opening.get();
    loop = opened.loop;
    for (const Ogre::String& line : opened.logLines)
        Ogre::LogManager::getSingleton().logMessage(line);
}

void JetSound::update(Ogre::Real seconds, bool driven, const Ogre::Vector3& shipPosition,
                      const Ogre::Vector3& earPosition, const Ogre::Quaternion& earOrientation)
{
    // A zero wait only polls. A deferred task reports deferred rather than timeout, so it runs
    // here on the first update.
    if (opening.valid() && opening.wait_for(std::chrono::seconds(0)) != std::future_status::timeout)
        takeOpenedDevice();
    // At 60 frames a second a step is 1/30, so the level takes thirty frames to go from 0 to 1.
    const Ogre::Real step = seconds / RAMP_SECONDS;
    currentLevel = Ogre::Math::Clamp<Ogre::Real>(currentLevel + (driven ? step : -step), 0, 1);
    // The camera looks along its -Z with its +Y up.
    sound::setLoop(loop, pitch(), gain(), shipPosition, earPosition,
                   earOrientation * Ogre::Vector3::NEGATIVE_UNIT_Z, earOrientation * Ogre::Vector3::UNIT_Y);
}

void JetSound::toggleMute()
{
    muted = !muted;
}

bool JetSound::isMuted() const
{
    return muted;
}

bool JetSound::isAudible() const
{
    return loop != nullptr;
}

Ogre::Real JetSound::level() const
{
    return currentLevel;
}

Ogre::Real JetSound::pitch() const
{
    return PITCH_AT_REST + (PITCH_AT_FULL - PITCH_AT_REST) * currentLevel;
}

Ogre::Real JetSound::gain() const
{
    // Muting leaves the level ramping, so unmuting resumes at the current loudness.
    return muted ? 0 : GAIN_AT_REST + (GAIN_AT_FULL - GAIN_AT_REST) * currentLevel;
}

void JetSound::setLevel(Ogre::Real level)
{
    currentLevel = Ogre::Math::Clamp<Ogre::Real>(level, 0, 1);
}
