#include "NumberText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The text strtod is given: hexadecimal digits behind the "0x" it needs,
// and the locale's decimal point in the place of '.'. What would read
// further than std::from_chars ends the text: a "0x" before decimal
// digits, and the locale's decimal point where that is not '.'. `shift`
// tells how much longer the text has become before the number's digits.
std::string forStrtod(const char* begin, const char* end, bool hexadecimal, size_t& shift)
{
    const char* lconvPoint = std::localeconv()->decimal_point;
    const char point = lconvPoint && std::strlen(lconvPoint) == 1 ? lconvPoint[0] : '.';
    std::string text;
    const char* at = begin;
    if (at != end && *at == '-')
        text += *at++;
    shift = 0;
    if (hexadecimal)
    {
        text += "0x";
        shift = 2;
    }
    else if (end - at >= 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X'))
        end = at + 1;
    for (; at != end; ++at)
    {
        if (*at == '.')
            text += point;
        else if (*at == point || *at == '\0')
            break;
        else
            text += *at;
    }
    return text;
}

template <typename Number, typename Convert>
numberText::Result readWith(Convert convert, const char* begin, const char* end, Number& value, const char*& stop,
                            bool hexadecimal)
{
    if (begin == end || std::isspace(static_cast<unsigned char>(*begin)) || *begin == '+')
        return numberText::Result::NoNumber;
    size_t shift = 0;
    const std::string text = forStrtod(begin, end, hexadecimal, shift);
    const size_t sign = text[0] == '-' ? 1 : 0;
    // strtod takes its own sign and spaces after ours: none of them counts.
    if (text.size() <= sign + shift || std::isspace(static_cast<unsigned char>(text[sign + shift])) ||
        text[sign + shift] == '+' || text[sign + shift] == '-')
        return numberText::Result::NoNumber;
    char* last = nullptr;
    errno = 0;
    const Number read = convert(text.c_str(), &last);
    const size_t length = static_cast<size_t>(last - text.c_str());
    // "0x" alone reads as the 0 before the x.
    if (length <= sign + shift)
        return numberText::Result::NoNumber;
    stop = begin + (length - shift);
    if (errno == ERANGE && std::isinf(read))
        return numberText::Result::OutOfRange;
    value = read;
    return numberText::Result::Read;
}
}

numberText::Result numberText::read(const char* begin, const char* end, double& value, const char*& stop,
                                    bool hexadecimal)
{
    return readWith<double>([](const char* text, char** last) { return std::strtod(text, last); }, begin, end,
                            value, stop, hexadecimal);
}

numberText::Result numberText::read(const char* begin, const char* end, float& value, const char*& stop)
{
    return readWith<float>([](const char* text, char** last) { return std::strtof(text, last); }, begin, end,
                           value, stop, false);
}

std::string numberText::shortest(float value)
{
    const char* lconvPoint = std::localeconv()->decimal_point;
    const char point = lconvPoint && std::strlen(lconvPoint) == 1 ? lconvPoint[0] : '.';
    // Nine significant digits tell every float apart.
    const int MOST_DIGITS = 9;
    const auto written = [&](int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), point, '.');
        return shown;
    };
    // A number that needs no exponent at full precision is written without
    // one, as people write it: 60, not 6e+01.
    const bool plain = written(MOST_DIGITS).find('e') == std::string::npos;
    std::string text;
    for (int digits = 1; digits <= MOST_DIGITS; ++digits)
    {
        text = written(digits);
        float back = 0;
        const char* stop = nullptr;
        if ((!plain || text.find('e') == std::string::npos) &&
            read(text.data(), text.data() + text.size(), back, stop) == Result::Read &&
            (back == value || (std::isnan(back) && std::isnan(value))))
            break;
    }
    return text;
}
