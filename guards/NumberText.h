#ifndef NUMBER_TEXT_H
#define NUMBER_TEXT_H

#include <string>

// Reads the number at the start of a text as std::from_chars does: no
// space or '+' before it, decimal (with "inf", "infinity", "nan") or, for
// hexadecimal, the digits without "0x"; a '.' is the decimal point whatever
// the process's locale. A number too small for the type reads as the
// nearest it holds (zero), where from_chars calls it out of range. One
// reader on every platform: some C++ libraries (emscripten's) have no
// from_chars for floating-point numbers.
namespace numberText
{
    enum class Result
    {
        Read,          // the value is set; `stop` is where the number ends
        NoNumber,      // the text does not start with a number
        OutOfRange,    // a number too large for the type; `stop` is where it ends
    };

    Result read(const char* begin, const char* end, double& value, const char*& stop, bool hexadecimal = false);
    Result read(const char* begin, const char* end, float& value, const char*& stop);

    // The shortest text, '.' its decimal point, that reads back as the
    // same float.
    std::string shortest(float value);
}

#endif
