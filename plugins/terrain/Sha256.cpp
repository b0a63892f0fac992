/*
 * Computes SHA-256 in pieces. add copies bytes into a 64-byte block and compresses each block as
 * it fills, carrying eight words of state and the total length. finish appends the padding and the
 * length through add, so the last blocks are compressed the same way, then reads the state out
 * big-endian. of is one add followed by one finish.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstring>

namespace
{
// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
const std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// The first 32 bits of the fractional parts of the square roots of the
// first 8 primes.
const std::uint32_t INITIAL_STATE[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n is between 2 and 25 at every call here, so neither shift reaches 32.
std::uint32_t rotateRight(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}
}

// The state starts from the standard initial words; blockUsed and length at zero mean nothing has
// been added.
Sha256::Sha256() : blockUsed(0), length(0)
{
    std::memcpy(state.data(), INITIAL_STATE, sizeof(INITIAL_STATE));
}

void Sha256::add(const void* data, std::size_t size)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    // Counted in bytes before the copy; finish turns it into bits.
    length += size;
    while (size > 0)
    {
        // Takes as much as the block has room for: with 10 bytes in the block and 100 to add, 54
        // go in, the block is compressed, and the other 46 start the next block.
        const std::size_t n = std::min(size, block.size() - blockUsed);
        std::memcpy(block.data() + blockUsed, bytes, n);
        blockUsed += n;
        bytes += n;
        size -= n;
        if (blockUsed == block.size())
        {
            compress(block.data());
            blockUsed = 0;
        }
    }
}

// The message ends with a 1 bit, zeros up to 8 bytes short of a block, and
// its length in bits, big-endian.
Sha256::Digest Sha256::finish()
{
    // Taken before the padding, whose own add calls raise length.
    const std::uint64_t bits = length * 8;
    const std::uint8_t one = 0x80, zero = 0;
    add(&one, 1);
    // With 55 bytes in the block, the 0x80 byte makes 56 and no zero is added; with 56, it makes
    // 57, zeros fill the block, it is compressed, and 56 more zeros follow.
    while (blockUsed != block.size() - 8)
        add(&zero, 1);
    std::uint8_t end[8];
    for (int i = 0; i < 8; ++i)
        end[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    // These 8 bytes bring the block to 64, so add compresses it and every byte of the message is
    // in the state.
    add(end, sizeof(end));

    Digest digest;
    for (std::size_t i = 0; i < state.size(); ++i)
        for (int b = 0; b < 4; ++b)
            digest[4 * i + b] = static_cast<std::uint8_t>(state[i] >> (24 - 8 * b));
    return digest;
}

Sha256::Digest Sha256::of(const void* data, std::size_t size)
{
    Sha256 hash;
    hash.add(data, size);
    return hash.finish();
}

void Sha256::compress(const std::uint8_t* in)
{
    std::uint32_t w[64];
    // The block's 64 bytes are read as 16 big-endian words.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(in[4 * i]) << 24 | std::uint32_t(in[4 * i + 1]) << 16 |
               std::uint32_t(in[4 * i + 2]) << 8 | std::uint32_t(in[4 * i + 3]);
    // Each of the other 48 words is mixed from the words 2, 7, 15 and 16 places before it.
    for (int i = 16; i < 64; ++i)
    {
        const std::uint32_t s0 = rotateRight(w[i - 15], 7) ^ rotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotateRight(w[i - 2], 17) ^ rotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // One round for each schedule word and its round constant.
    for (int i = 0; i < 64; ++i)
    {
        const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + ROUND_CONSTANTS[i] + w[i];
        const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state, not written over it, so each block builds on the
    // ones before.
    state[0] += a; state[1] += b; state[2] += c; state[3] += d;
    state[4] += e; state[5] += f; state[6] += g; state[7] += h;
}
