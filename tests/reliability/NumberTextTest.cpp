// The number reader of scripts and flight files against the words they
// meet, read as std::from_chars reads them.
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// One word for numberText::read: whether it is read as hexadecimal, the result expected and, for
// Read, the value; length is how many characters the reader consumed, checked for Read and
// OutOfRange rows alike.
struct Case
{
    const char*        word;
    bool               hexadecimal;
    numberText::Result result;
    double             value;      // when read
    size_t             length;     // of the number read
};

const double INF = std::numeric_limits<double>::infinity();
using R = numberText::Result;

const Case cases[] = {
    {"42", false, R::Read, 42, 2},
    {"-2.5", false, R::Read, -2.5, 4},
    {"1e3x", false, R::Read, 1000, 3},
    {"1e", false, R::Read, 1, 1},
    {".5", false, R::Read, 0.5, 2},
    {"3,5", false, R::Read, 3, 1},
    {"0x10", false, R::Read, 0, 1},
    {"-0X1p3", false, R::Read, 0, 2},
    {"inf", false, R::Read, INF, 3},
    {"infinity_pool", false, R::Read, INF, 8},
    {"1e999", false, R::OutOfRange, 0, 5},
    {"-1e999,", false, R::OutOfRange, 0, 6},
    {"1e-999", false, R::Read, 0, 6},
    {"+1", false, R::NoNumber, 0, 0},
    {" 1", false, R::NoNumber, 0, 0},
    {"- 1", false, R::NoNumber, 0, 0},
    {"--1", false, R::NoNumber, 0, 0},
    {"-+1", false, R::NoNumber, 0, 0},
    {"", false, R::NoNumber, 0, 0},
    {"x1", false, R::NoNumber, 0, 0},
    {"ff", true, R::Read, 255, 2},
    {"-1.8p1", true, R::Read, -3, 6},
    {"10g", true, R::Read, 16, 2},
    {"0x10", true, R::Read, 0, 1},
    {"g", true, R::NoNumber, 0, 0},
    {"", true, R::NoNumber, 0, 0},
};

void readEvery()
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.word + "'" + (c.hexadecimal ? " hexadecimal" : ""));
        const char* end = c.word + std::strlen(c.word);
        // -7 is the value of no Read row, so a read that never writes value cannot pass by chance.
        double value = -7;
        const char* stop = nullptr;
        EXPECT_EQ(c.result, numberText::read(c.word, end, value, stop, c.hexadecimal));
        if (c.result == R::NoNumber)
            continue;
        // A number out of range is a number all the same: where it ends tells
        // what follows it.
        EXPECT_EQ(c.length, static_cast<size_t>(stop - c.word));
        // OutOfRange rows carry 0 in value, but only Read rows have their value compared.
        if (c.result == R::Read)
            EXPECT_EQ(c.value, value);
    }
}
}

TEST(NumberText, ReadsAsFromChars)
{
    readEvery();
}

TEST(NumberText, FloatsOverflowAtTheirOwnRange)
{
    // 1e39 fits a double but lies above the largest float, so the float overload must report
    // OutOfRange.
    const char* const word = "1e39";
    float value = 0;
    const char* stop = nullptr;
    EXPECT_EQ(R::OutOfRange, numberText::read(word, word + 4, value, stop));
    const char* const small = "-3.25";
    // The value and stop left by the failed read are reused here; a good read overwrites both, and
    // stop lands at the word's end.
    EXPECT_EQ(R::Read, numberText::read(small, small + 5, value, stop));
    EXPECT_EQ(-3.25f, value);
    EXPECT_EQ(small + 5, stop);
}

TEST(NumberText, ShortestTextReadsBackTheSameFloat)
{
    // A third needs "0.33333334", eight digits, to read back as the same float; 3e38 takes an
    // exponent while 1500 and 0.0001 do not.
    const struct
    {
        float       value;
        const char* text;
    } cases[] = {{0.0f, "0"}, {-2.5f, "-2.5"}, {0.1f, "0.1"}, {1.0f / 3, "0.33333334"},
                 {16777216.0f, "16777216"}, {3.0e38f, "3e+38"}, {1.0e-40f, "1e-40"},
                 // Written as people write them, without an exponent where
                 // none is needed.
                 {60.0f, "60"}, {-60.0f, "-60"}, {1500.0f, "1500"}, {0.0001f, "0.0001"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, numberText::shortest(c.value));
    }
}
