/*
 * Reads and writes the text form of a recorded flight, and finds and labels such files. Reading
 * loads the file within its byte limit (wholeFile), walks it a line of words at a time with
 * Reader, checks the header and start lines (readStart), then collects event lines and 'frame'
 * lines until the 'end' line. Every fault throws an engine exception naming the file and line.
 * Writing builds the same parts (header, eventLine, frameLine, endLine), and the length functions
 * measure those same pieces, so a recorder can know the file's size before writing it.
 */
#include "FlightFile.h"

#include "GuardedFiles.h"
#include "InputLimits.h"
#include "NumberText.h"

#include <OgreConfigFile.h>
#include <OgreException.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>

#include <OIS.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using Event = FlightRecording::Event;

namespace
{
    const char* const FORMAT_NAME = "vorlan-flight";
    // A printf pattern: the number fills %u, as in "flight_3.flight".
    const char* const NEXT_NAME = "flight_%u.flight";
    const char* const NO_FLIGHT_FILE = "this is no flight file: it does not begin with 'vorlan-flight VERSION'";

    // The events' words in the file, by kind.
    const char* const EVENT_WORDS[] = {"key+", "key-", "mouse", "mouse+", "mouse-", "axis", "pad+", "pad-"};

    // A word of a damaged file as a message can show it.
    Ogre::String inQuotes(const Ogre::String& word)
    {
        return "'" + GuardedFiles::quoted(word) + "'";
    }

    // ---- Writing: the shortest text that reads back as the same number.
    Ogre::String number(float value)
    {
        // What this writes, Reader::real reads back as the same float, so a replay flies on the
        // very numbers that were recorded.
        return numberText::shortest(value);
    }

    // Each number is preceded by a space, so a caller puts the line's keyword right before the
    // result with no space of its own.
    Ogre::String numbers(std::initializer_list<float> values)
    {
        Ogre::String line;
        for (float value : values)
            line += " " + number(value);
        return line;
    }

    // ---- Reading: a line at a time, every fault named with the file and line.
    class Reader
    {
    public:
        // Holds references only: the path and text must outlive the Reader, as the locals in
        // FlightFile::read do.
        Reader(const Ogre::String& path, const Ogre::String& text) : path(path), text(text) {}

        // The next line's words; false at the end of the file.
        bool next()
        {
            // Blank lines and lines whose first word begins with '#' are skipped, and the loop
            // goes on to the next line.
            while (true)
            {
                if (at >= text.size())
                    return false;
                // A last line without a line break has no '\n' to find; the min takes it to the
                // text's end, and `at` then passes the size, so the next call returns false.
                const std::size_t end = std::min(text.find('\n', at), text.size());
                ++lineNumber;
                Ogre::String line = text.substr(at, end - at);
                at = end + 1;
                // Drops the carriage return of a CRLF line ending.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                // Before its first line, what is no text is no flight file.
                if (line.size() > InputLimits::LONGEST_FLIGHT_LINE)
                    fail(!begun ? Ogre::String(NO_FLIGHT_FILE)
                                : "the line is longer than the " +
                                      std::to_string(InputLimits::LONGEST_FLIGHT_LINE) + " characters allowed");
                if (line.find('\0') != Ogre::String::npos)
                    fail(!begun ? NO_FLIGHT_FILE : "a binary line, no text");
                words.clear();
                // Words are split on any whitespace, so runs of spaces or tabs between values
                // count as one separator.
                std::istringstream split(line);
                for (Ogre::String word; split >> word;)
                    words.push_back(word);
                // A word from >> is never empty, so words[0][0] always exists.
                if (!words.empty() && words[0][0] != '#')
                    return true;
            }
        }

        // The next line, which must begin with `word` and have `count` words after it.
        void expect(const char* word, std::size_t count)
        {
            if (!next())
                fail(Ogre::String("the file ends where a '") + word + "' line belongs: it is cut short");
            if (words[0] != word)
                fail(Ogre::String("'") + word + "' expected, not " + inQuotes(words[0]));
            // `count` excludes the keyword: "jet 1 50" has three words and needs count 2.
            requireCount(count);
        }

        void requireCount(std::size_t count)
        {
            if (words.size() != count + 1)
                fail("'" + words[0] + "' takes " + std::to_string(count) + " value" + (count == 1 ? "" : "s") +
                     ", not " + std::to_string(words.size() - 1));
        }

        // A range symmetric about zero: real(i, 2) accepts -2 to 2.
        float real(std::size_t index, double largest)
        {
            return real(index, -largest, largest);
        }

        float real(std::size_t index, double smallest, double largest)
        {
            const Ogre::String& word = words[index];
            float value = 0;
            const char* stop = word.data();
            const char* const end = word.data() + word.size();
            const numberText::Result read = numberText::read(word.data(), end, value, stop);
            // A number beyond single precision is a number all the same.
            const bool isNumber = (read == numberText::Result::Read || read == numberText::Result::OutOfRange) && stop == end;
            if (!isNumber)
                fail(inQuotes(word) + " is no number");
            // Overflowing, infinite and NaN values fail, along with any outside the given bounds.
            if (read == numberText::Result::OutOfRange || !std::isfinite(value) || value < smallest || value > largest)
                fail(inQuotes(word) + " is outside the range allowed, " + number(float(smallest)) + " to " +
                     number(float(largest)));
            return value;
        }

        int whole(std::size_t index, long smallest, long largest)
        {
            const Ogre::String& word = words[index];
            long value = 0;
            const std::from_chars_result read = std::from_chars(word.data(), word.data() + word.size(), value);
            // Range comes before form, so an overflowing or fully read but out-of-bounds word is
            // reported as out of range. For whole(i, 0, 1), "2" is out of range, while "1.0" stops
            // at '.' and is no whole number.
            if (read.ec == std::errc::result_out_of_range || (read.ec == std::errc() && read.ptr == word.data() + word.size() &&
                                                               (value < smallest || value > largest)))
                fail(inQuotes(word) + " is outside the range allowed, " + std::to_string(smallest) +
                     " to " + std::to_string(largest));
            if (read.ec != std::errc() || read.ptr != word.data() + word.size())
                fail(inQuotes(word) + " is no whole number");
            return static_cast<int>(value);
        }

        bool flag(std::size_t index)
        {
            // Only "0" and "1" are accepted.
            return whole(index, 0, 1) == 1;
        }

        Ogre::Vector3 position(std::size_t first)
        {
            const double farthest = InputLimits::FARTHEST_POSITION;
            return Ogre::Vector3(real(first, farthest), real(first + 1, farthest), real(first + 2, farthest));
        }

        Ogre::Vector3 velocity(std::size_t first)
        {
            const double fast = InputLimits::FASTEST_VELOCITY;
            return Ogre::Vector3(real(first, fast), real(first + 1, fast), real(first + 2, fast));
        }

        [[noreturn]] void fail(const Ogre::String& what) const
        {
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        path + " line " + std::to_string(std::max<std::size_t>(lineNumber, 1)) + ": " + what,
                        "FlightFile::read");
        }

        std::vector<Ogre::String>  words;
        // Set by FlightFile::read once the first word is the format name; until then, long or
        // binary lines are reported as not a flight file.
        bool                       begun = false;   // the file's first line was read

    private:
        const Ogre::String&   path;
        const Ogre::String&   text;
        std::size_t           at = 0;           // where the next line begins
        std::size_t           lineNumber = 0;
    };

    // The file's bytes up to the limit, and one more to tell a file that
    // is too large. Its size is no bound: a file may grow while it is read,
    // and a file of the system's may say 0 and hold far more.
    Ogre::String wholeFile(const Ogre::String& path)
    {
#ifndef O_BINARY
        // Defined as 0 where the system lacks it, so the flag below changes nothing there.
        const int O_BINARY = 0;   // only Windows tells text from binary files
#endif
        const std::uintmax_t largest = InputLimits::LARGEST_FLIGHT_FILE;
        GuardedFiles::requireRegularFile(path, largest);
        const int file = ::open(path.c_str(), O_RDONLY | O_BINARY);
        if (file < 0)
            OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "Cannot open the flight file " + path,
                        "FlightFile::read");
        // Chunks of a whole number of 8-byte records: some of the system's
        // files are read no other way.
        const std::size_t CHUNK = 1 << 16;
        Ogre::String text;
        // Reading stops at end of file (read returns 0) or as soon as the text passes `largest`. A
        // file that keeps growing therefore ends the loop within one chunk past the limit, and the
        // check after it refuses the file.
        for (bool more = true; more && text.size() <= largest;)
        {
            const std::size_t had = text.size();
            // The string grows by a whole chunk to read into, then shrinks to the bytes actually
            // read.
            text.resize(had + CHUNK);
            const auto got = ::read(file, &text[had], CHUNK);
            // errno is saved at once so that close cannot change it before the message is built.
            const int reason = errno;
            if (got < 0)
            {
                ::close(file);
                OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND,
                            "Cannot read the flight file " + path + ": " + std::strerror(reason), "FlightFile::read");
            }
            more = got > 0;
            text.resize(had + std::size_t(got));
        }
        ::close(file);
        if (text.size() > largest)
            OGRE_EXCEPT(Ogre::Exception::ERR_INVALIDPARAMS,
                        path + " holds more than the " + std::to_string(largest) + " bytes a flight file may hold",
                        "FlightFile::read");
        return text;
    }

    void readStart(Reader& in, FlightRecording::Start& start)
    {
        in.expect("ship", 7);
        start.shipPosition = in.position(1);
        // The components are read in the order w, x, y, z, the order header writes them; each lies
        // within -2 to 2.
        start.shipOrientation = Ogre::Quaternion(in.real(4, 2), in.real(5, 2), in.real(6, 2), in.real(7, 2));
        // The engine keeps orientations of unit length, and makes them so.
        if (std::fabs(start.shipOrientation.Norm() - 1) > 1e-3f)
            in.fail("the ship's orientation is no rotation (its length is not 1)");

        in.expect("camera", 6);
        start.cameraPosition = in.position(1);
        start.lookPosition = in.position(4);

        in.expect("controls", 5);
        start.velocity = in.velocity(1);
        const double motion = InputLimits::LARGEST_MOUSE_MOTION;
        start.mouseDelta = Ogre::Vector2(in.real(4, motion), in.real(5, motion));

        in.expect("pad", 9);
        for (int i = 0; i < 4; ++i)
            start.padAxes[i] = in.whole(1 + i, OIS::JoyStick::MIN_AXIS, OIS::JoyStick::MAX_AXIS);
        start.padClimbing = in.flag(5);
        start.padSinking = in.flag(6);
        start.padVelocity = in.velocity(7);

        in.expect("jet", 2);
        start.jetVisible = in.flag(1);
        // The jet speed lies within -100 to 100 and the sound level within -1 to 1.
        start.jetSpeed = in.real(2, 100);

        in.expect("cockpit", 2);
        start.hudWanted = in.flag(1);
        start.soundLevel = in.real(2, 1);
    }

    // An event line; false when the line is none.
    bool readEvent(Reader& in, std::vector<Event>& events)
    {
        const Ogre::String& word = in.words[0];
        int kind = 0;
        // A linear search whose index becomes the Kind, so EVENT_WORDS must list the words in the
        // enum's order.
        while (kind < int(std::size(EVENT_WORDS)) && word != EVENT_WORDS[kind])
            ++kind;
        if (kind == int(std::size(EVENT_WORDS)))
            return false;

        // Fields that a kind does not use stay 0.
        Event event{static_cast<Event::Kind>(kind), 0, 0, 0, 0};
        const int motion = InputLimits::LARGEST_MOUSE_MOTION;
        switch (event.kind)
        {
        case Event::KEY_DOWN:
        case Event::KEY_UP:
            in.requireCount(1);
            event.code = in.whole(1, 0, InputLimits::LARGEST_KEY_CODE);
            // A flight file flies: it does not end the program, record or
            // take screenshots.
            if (FlightRecording::programKey(event.code))
                in.fail(inQuotes(in.words[0] + " " + in.words[1]) +
                        " is a key of the program's, not of the flight: no recording holds R, Escape, F "
                        "or Print Screen");
            break;
        case Event::MOUSE_MOVE:
            in.requireCount(3);
            event.x = in.whole(1, -motion, motion);
            event.y = in.whole(2, -motion, motion);
            // A mask with one bit per button up to LARGEST_MOUSE_BUTTON: were that 7, the mask
            // could go up to 255.
            event.buttons = in.whole(3, 0, (1 << (InputLimits::LARGEST_MOUSE_BUTTON + 1)) - 1);
            break;
        case Event::MOUSE_DOWN:
        case Event::MOUSE_UP:
            in.requireCount(2);
            event.code = in.whole(1, 0, InputLimits::LARGEST_MOUSE_BUTTON);
            event.buttons = in.whole(2, 0, (1 << (InputLimits::LARGEST_MOUSE_BUTTON + 1)) - 1);
            break;
        case Event::PAD_AXIS:
            in.requireCount(2);
            event.code = in.whole(1, 0, InputLimits::LARGEST_PAD_AXIS);
            event.x = in.whole(2, OIS::JoyStick::MIN_AXIS, OIS::JoyStick::MAX_AXIS);
            break;
        case Event::PAD_DOWN:
        case Event::PAD_UP:
            in.requireCount(1);
            event.code = in.whole(1, 0, InputLimits::LARGEST_PAD_BUTTON);
            break;
        }
        events.push_back(event);
        return true;
    }

    // ---- The lines after the header, each with its line break.
    Ogre::String eventLine(const Event& event)
    {
        // The inverse of readEvent: each kind writes the same number of values, in the same order,
        // that readEvent requires.
        Ogre::String line = EVENT_WORDS[event.kind];
        switch (event.kind)
        {
        case Event::MOUSE_MOVE:
            return line + " " + std::to_string(event.x) + " " + std::to_string(event.y) + " " +
                   std::to_string(event.buttons) + "\n";
        case Event::MOUSE_DOWN:
        case Event::MOUSE_UP:
            return line + " " + std::to_string(event.code) + " " + std::to_string(event.buttons) + "\n";
        case Event::PAD_AXIS:
            return line + " " + std::to_string(event.code) + " " + std::to_string(event.x) + "\n";
        // Keys and pad buttons carry only their code.
        default:
            return line + " " + std::to_string(event.code) + "\n";
        }
    }

    Ogre::String frameLine(Ogre::Real seconds)
    {
        return "frame " + number(seconds) + "\n";
    }

    Ogre::String endLine(std::size_t frames)
    {
        return "end " + std::to_string(frames) + "\n";
    }

    // The lines before the first frame's.
    Ogre::String header(const FlightRecording& flight)
    {
        // The lines come in the order readStart expects them. Flags are written as 0 or 1, and pad
        // axes as whole numbers.
        const FlightRecording::Start& s = flight.start;
        std::ostringstream out;
        out << FORMAT_NAME << " " << FlightRecording::FORMAT << "\n"
            << "program " << flight.program << "\n"
            << "terrain " << flight.terrain << "\n"
            << "ship" << numbers({s.shipPosition.x, s.shipPosition.y, s.shipPosition.z, s.shipOrientation.w,
                                  s.shipOrientation.x, s.shipOrientation.y, s.shipOrientation.z}) << "\n"
            << "camera" << numbers({s.cameraPosition.x, s.cameraPosition.y, s.cameraPosition.z, s.lookPosition.x,
                                    s.lookPosition.y, s.lookPosition.z}) << "\n"
            << "controls" << numbers({s.velocity.x, s.velocity.y, s.velocity.z, s.mouseDelta.x, s.mouseDelta.y}) << "\n"
            << "pad " << s.padAxes[0] << " " << s.padAxes[1] << " " << s.padAxes[2] << " " << s.padAxes[3] << " "
            << int(s.padClimbing) << " " << int(s.padSinking)
            << numbers({s.padVelocity.x, s.padVelocity.y, s.padVelocity.z}) << "\n"
            << "jet " << int(s.jetVisible) << " " << number(s.jetSpeed) << "\n"
            << "cockpit " << int(s.hudWanted) << " " << number(s.soundLevel) << "\n";
        return out.str();
    }

    // FNV-1a, 64 bits.
    void hash(std::uint64_t& sum, const Ogre::String& bytes)
    {
        for (unsigned char byte : bytes)
        {
            // FNV-1a takes each byte: XOR first, then multiply by the 64-bit FNV prime. The offset
            // basis is given by the caller (terrainIdentity).
            sum ^= byte;
            sum *= 0x100000001b3ull;
        }
    }
}

bool FlightRecording::programKey(int code)
{
    return code == OIS::KC_R || code == OIS::KC_ESCAPE || code == OIS::KC_F || code == OIS::KC_SYSRQ;
}

Ogre::Real FlightRecording::seconds() const
{
    Ogre::Real sum = 0;
    // The flight's time is the sum of its frames' steps; it is 0 for a flight with no frames.
    for (const Frame& frame : frames)
        sum += frame.seconds;
    return sum;
}

FlightRecording FlightFile::read(const Ogre::String& path)
{
    const Ogre::String text = wholeFile(path);
    Reader in(path, text);
    FlightRecording flight;

    // The header: what the file is, what wrote it, over which terrain.
    if (!in.next() || in.words[0] != FORMAT_NAME)
        in.fail(NO_FLIGHT_FILE);
    in.begun = true;
    in.requireCount(1);
    // Any version from 1 up to FORMAT is read; a larger one fails with its number in the message.
    const int version = in.whole(1, 1, 1000000);
    if (version > FlightRecording::FORMAT)
        in.fail("the file is of format " + std::to_string(version) + ", written by a newer program; this one reads "
                "format " + std::to_string(FlightRecording::FORMAT));
    // Both words reach the log and the terminal: as text they can show.
    in.expect("program", 1);
    flight.program = GuardedFiles::quoted(in.words[1], InputLimits::LONGEST_FLIGHT_LINE);
    in.expect("terrain", 1);
    flight.terrain = GuardedFiles::quoted(in.words[1], InputLimits::LONGEST_FLIGHT_LINE);
    readStart(in, flight.start);

    // The frames, each its events and then its time step, up to the end line.
    while (in.next())
    {
        const Ogre::String& word = in.words[0];
        if (word == "frame")
        {
            in.requireCount(1);
            const Ogre::Real seconds = in.real(1, 0, InputLimits::LONGEST_TIME_STEP);
            // eventsEnd is the count of events read so far, so the events since the previous
            // 'frame' line belong to this frame.
            flight.frames.push_back({flight.events.size(), seconds});
        }
        else if (word == "end")
        {
            in.requireCount(1);
            // The count must equal the frames read, which catches a file whose middle was lost.
            // Blank and comment lines may still follow 'end', since next skips them.
            const int frames = in.whole(1, 0, 1 << 30);
            if (std::size_t(frames) != flight.frames.size())
                in.fail("the file says " + std::to_string(frames) + " frames but has " +
                        std::to_string(flight.frames.size()));
            if (in.next())
                in.fail("nothing may follow the 'end' line");
            return flight;
        }
        else if (!readEvent(in, flight.events))
        {
            in.fail("unknown line " + inQuotes(word) +
                    ": a frame has events (key+ key- mouse mouse+ mouse- axis pad+ pad-) and its 'frame' line");
        }
    }
    // Reached only when the text runs out before an 'end' line.
    in.fail("the file ends without its 'end' line: it is cut short");
}

Ogre::String FlightFile::text(const FlightRecording& flight)
{
    Ogre::String out = header(flight);
    // `next` runs once through the events: each frame writes those up to its eventsEnd, then its
    // own 'frame' line.
    std::size_t next = 0;
    for (const FlightRecording::Frame& frame : flight.frames)
    {
        for (; next < frame.eventsEnd; ++next)
            out += eventLine(flight.events[next]);
        out += frameLine(frame.seconds);
    }
    return out + endLine(flight.frames.size());
}

// These use the same line builders as text, so headerLength plus every eventLength and frameLength
// plus endLength equals the size of text(flight).
std::size_t FlightFile::headerLength(const FlightRecording& flight)
{
    return header(flight).size();
}

std::size_t FlightFile::eventLength(const Event& event)
{
    return eventLine(event).size();
}

std::size_t FlightFile::frameLength(Ogre::Real seconds)
{
    return frameLine(seconds).size();
}

std::size_t FlightFile::endLength(std::size_t frames)
{
    return endLine(frames).size();
}

Ogre::String FlightFile::writeNext(const FlightRecording& flight)
{
    // The first number whose name is free; a link by that name counts as taken.
    char name[32];
    // Numbers are tried from 1 upwards. symlink_status does not follow links, so even a link to
    // nothing takes its name.
    for (unsigned n = 1;; ++n)
    {
        std::snprintf(name, sizeof name, NEXT_NAME, n);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(name, error)))
            break;
    }
    GuardedFiles::replaceFile(name, text(flight));
    return name;
}

Ogre::String FlightFile::terrainIdentity(const Ogre::String& description)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // The description is opened twice: once for the bytes to hash, once for ConfigFile to parse.
    const Ogre::String config = groups.openResource(description)->getAsString();
    Ogre::ConfigFile keys;
    keys.load(groups.openResource(description));
    const Ogre::String heightmap = keys.getSetting("Heightmap.image");

    std::uint64_t sum = 0xcbf29ce484222325ull;
    hash(sum, config);
    // The heightmap's bytes join the hash only if the description names one and the resource
    // groups hold it; otherwise the hash covers the description alone.
    if (!heightmap.empty() && groups.resourceExistsInAnyGroup(heightmap))
        hash(sum, groups.openResource(heightmap)->getAsString());
    char text[24];
    // Sixteen hex digits with leading zeros, so every identity has the same length.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
    return text;
}

void FlightFile::warnIfOtherTerrain(const FlightRecording& flight, const Ogre::String& fileName,
                                    const Ogre::String& terrainHere)
{
    // Identities are compared as exact strings; any difference in the description or heightmap
    // bytes gives a warning.
    if (flight.terrain == terrainHere)
        return;
    const Ogre::String warning = "Warning: " + fileName + " was recorded over another terrain (" + flight.terrain +
                                 ", this one is " + terrainHere + "): the ship may not fly as it did";
    Ogre::LogManager::getSingleton().logMessage(warning, Ogre::LML_CRITICAL, true);   // standard error once, below
    std::cerr << warning << std::endl;
}

Ogre::String FlightFile::newest(const std::vector<Ogre::String>& folders)
{
    // Of two written in the same tick, the one numbered later: flight_10
    // after flight_9.
    const auto later = [](const fs::path& a, fs::file_time_type aTime, const fs::path& b, fs::file_time_type bTime) {
        const std::string aName = a.filename().string(), bName = b.filename().string();
        // The newer write time wins. Among equal times, the longer name wins, then the greater in
        // byte order: flight_10 over flight_9, and flight_12 over flight_11.
        if (aTime != bTime)
            return aTime > bTime;
        return aName.size() != bName.size() ? aName.size() > bName.size() : aName > bName;
    };
    fs::path found;
    fs::file_time_type foundTime;
    for (const Ogre::String& folder : folders)
    {
        std::error_code error;
        // A folder that is missing or unreadable ends its own listing quietly, and the search goes
        // on to the next folder.
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        {
            std::error_code unreadable;
            // is_regular_file follows links, so a link to a regular .flight file counts; an entry
            // whose status cannot be read is skipped.
            if (entry->path().extension() != ".flight" || !entry->is_regular_file(unreadable))
                continue;
            const fs::file_time_type written = entry->last_write_time(unreadable);
            if (unreadable)
                continue;
            // Files found in "." are named without a folder, as a bare file name.
            const fs::path name = folder == "." ? entry->path().filename() : entry->path();
            if (found.empty() || later(name, written, found, foundTime))
            {
                found = name;
                foundTime = written;
            }
        }
    }
    // generic_string writes '/' separators; with nothing found, the empty path gives an empty
    // string.
    return found.generic_string();
}
