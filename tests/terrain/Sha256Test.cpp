#include "Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string hex(const Sha256::Digest& digest)
{
    std::string out;
    char pair[3];
    for (std::uint8_t byte : digest)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        out += pair;
    }
    return out;
}

// The standard's examples, and messages whose padding falls on each side
// of a block's end: 55 bytes leave room for the length in their block, 56
// and 64 do not.
TEST(Sha256, DigestsAreTheStandardOnes)
{
    struct DigestCase
    {
        std::string message;
        const char* digest;
    };
    const DigestCase cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const DigestCase& c : cases)
    {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(c.digest, hex(Sha256::of(c.message.data(), c.message.size())));
    }
}

// Given in pieces of any size, the digest is that of the whole.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    std::string message;
    for (int i = 0; i < 1000; ++i)
        message += char(i * 7 + i / 13);
    const std::string whole = hex(Sha256::of(message.data(), message.size()));
    for (size_t piece : {1, 3, 63, 64, 65, 999})
    {
        SCOPED_TRACE(piece);
        Sha256 hash;
        for (size_t at = 0; at < message.size(); at += piece)
            hash.add(message.data() + at, std::min(piece, message.size() - at));
        EXPECT_EQ(whole, hex(hash.finish()));
    }
}
}
