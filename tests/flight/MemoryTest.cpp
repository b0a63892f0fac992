/*
 * Tests platform::releaseShaderCompilerPages by mapping files the way a loader maps a library's
 * code and reading the kernel's page map to see which pages are resident. CodeMapping writes a
 * file of PAGES pages whose bytes count up from 0, maps it read-only, executable and private, and
 * reads one byte per page so every page starts resident. The first test expects every page of the
 * mapping named for the shader compiler to be dropped, the other mapping to stay resident, and the
 * bytes to read back from the file. The second test expects a mapping with a written page to be
 * kept whole.
 */
#include "Platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const size_t PAGES = 16;   // of the stand-in library's code

// A file of our own mapped like a library's code, readable, executable and
// private, with every page touched; its bytes count up from 0.
class CodeMapping
{
public:
    explicit CodeMapping(const std::string& fileName)
    {
        // Files go under a memory folder of the test work directory, which is created if it is
        // missing.
        const std::filesystem::path folder = std::filesystem::path(VORLAN_TEST_WORK_DIR) / "memory";
        std::filesystem::create_directories(folder);
        const std::string path = (folder / fileName).string();
        {
            // Scoped so the file is flushed and closed before it is opened for mapping; byte i
            // holds i modulo 256.
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            for (size_t i = 0; i < size(); ++i)
                file.put(static_cast<char>(i));
        }
        const int fd = open(path.c_str(), O_RDONLY);
        code = static_cast<unsigned char*>(mmap(nullptr, size(), PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0));
        // The mapping holds its own reference to the file, so the descriptor can be closed at
        // once.
        close(fd);
        // Reading the first byte of each page faults it in; summing into touched gives the reads a
        // use.
        for (size_t i = 0; i < size(); i += pageSize())
            touched += code[i];
    }
    ~CodeMapping() { munmap(code, size()); }

    static size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    static size_t size()     { return PAGES * pageSize(); }

    // Writes a byte the way a debugger sets a breakpoint.
    void patch(size_t at, unsigned char byte)
    {
        // Made writable only for the one store; on a private mapping that store gives the page a
        // private copy that no longer comes from the file.
        mprotect(code, size(), PROT_READ | PROT_WRITE);
        code[at] = byte;
        mprotect(code, size(), PROT_READ | PROT_EXEC);
    }

    // Pages of the mapping in the process's memory now.
    size_t residentPages() const
    {
        // Bit 63 of a pagemap entry is set when the page is present in memory.
        const uint64_t PRESENT = 1ull << 63;
        uint64_t entries[PAGES] = {};
        const int pagemap = open("/proc/self/pagemap", O_RDONLY);
        // pagemap holds one 64-bit entry per virtual page, so the mapping's entries start at its
        // page number times 8 bytes, and one read covers all PAGES entries.
        pread(pagemap, entries, sizeof entries, reinterpret_cast<uintptr_t>(code) / pageSize() * sizeof(uint64_t));
        close(pagemap);
        size_t resident = 0;
        for (uint64_t entry : entries)
            resident += (entry & PRESENT) ? 1 : 0;
        return resident;
    }

    bool holdsFile() const
    {
        // Reading every byte faults released pages back in, so this passes only if they return
        // with the file's contents.
        for (size_t i = 0; i < size(); ++i)
            if (code[i] != static_cast<unsigned char>(i))
                return false;
        return true;
    }

    unsigned char* code = nullptr;
    unsigned       touched = 0;
};
}

TEST(MemoryTest, ReleasesTheShaderCompilersCodeAndKeepsItsBytes)
{
    CodeMapping compiler("libLLVM-standin.so");
    CodeMapping other("libother-standin.so");
    ASSERT_NE(MAP_FAILED, static_cast<void*>(compiler.code));
    // All pages are resident before the release because the constructor touched each one.
    ASSERT_EQ(PAGES, compiler.residentPages());

    platform::releaseShaderCompilerPages();

    EXPECT_EQ(0u, compiler.residentPages());
    EXPECT_EQ(PAGES, other.residentPages()) << "only the shader compiler's code is released";
    EXPECT_TRUE(compiler.holdsFile()) << "released pages come back from the file";
}

TEST(MemoryTest, KeepsTheCodeOfACompilerThatWasWrittenTo)
{
    // Byte 5 of the fourth page.
    const size_t AT = 3 * CodeMapping::pageSize() + 5;
    const unsigned char BREAKPOINT = 0xcc;
    CodeMapping compiler("libLLVM-patched.so");
    compiler.patch(AT, BREAKPOINT);

    platform::releaseShaderCompilerPages();

    // All PAGES pages stay resident, not only the page that was written.
    EXPECT_EQ(PAGES, compiler.residentPages());
    EXPECT_EQ(BREAKPOINT, compiler.code[AT]) << "a debugger's breakpoint survives";
}
