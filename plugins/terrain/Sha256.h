#ifndef SHA256_H
#define SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>

// The SHA-256 digest (FIPS 180-4) of bytes given in any number of pieces:
// tells data apart where a short checksum could be matched by chance or
// made to match.
class Sha256
{
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();

    void   add(const void* data, std::size_t size);
    Digest finish();                                   // once; the digest of all added

    static Digest of(const void* data, std::size_t size);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state;                // the running hash
    std::array<std::uint8_t, 64> block;                // bytes not yet compressed
    std::size_t                  blockUsed;            // of block
    std::uint64_t                length;               // bytes added in all
};

#endif
