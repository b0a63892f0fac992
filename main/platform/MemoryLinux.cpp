#include "Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Blocks up to this size come from the heap instead of mappings of their own.
const int LARGEST_HEAP_BLOCK = 64 << 20;
// Free memory at the heap's top is handed back only beyond this.
const int LARGEST_KEPT_FREE  = 256 << 20;
// Mesa's shader compiler, LLVM, by its library's file name.
const char* const SHADER_COMPILER_LIBRARY = "/libLLVM";

// One mapping of the process, as /proc/self/maps lists it.
struct Mapping
{
    uintptr_t   begin = 0, end = 0;  // its addresses
    char        permissions[5] = {}; // "r-xp": readable, executable, private
    const char* path = "";           // the file mapped, to the line's end; empty for memory
};

bool isShaderCompilerCode(const Mapping& mapping)
{
    return std::strstr(mapping.path, SHADER_COMPILER_LIBRARY) && std::strcmp(mapping.permissions, "r-xp") == 0;
}

// Whether the process wrote to a page of the mapping: a written page of a
// file mapped privately is a copy that exists nowhere else (a debugger's
// breakpoint, say). Unknown counts as written.
bool hasWrittenPages(const Mapping& mapping)
{
    const uint64_t PRESENT   = 1ull << 63;   // the page is in memory
    const uint64_t FILE_PAGE = 1ull << 61;   // ... and is the file's own, not a copy
    const long     pageSize  = sysconf(_SC_PAGESIZE);
    const size_t   pages     = (mapping.end - mapping.begin) / pageSize;

    int pagemap = open("/proc/self/pagemap", O_RDONLY);
    if (pagemap < 0)
        return true;
    std::vector<uint64_t> entries(pages);
    const size_t  length = pages * sizeof(uint64_t);
    const ssize_t read   = pread(pagemap, entries.data(), length, mapping.begin / pageSize * sizeof(uint64_t));
    close(pagemap);
    if (read != static_cast<ssize_t>(length))
        return true;
    return std::any_of(entries.begin(), entries.end(),
                       [&](uint64_t entry) { return (entry & PRESENT) && !(entry & FILE_PAGE); });
}

// Hands back the pages of a library's code that are mapped now and has the
// rest mapped one page at a time as it runs. A copy the process made of a
// page would be lost: a mapping with any keeps its pages.
void releaseCodePages(const Mapping& code)
{
    void*  start  = reinterpret_cast<void*>(code.begin);
    size_t length = code.end - code.begin;
    if (!hasWrittenPages(code))
        madvise(start, length, MADV_DONTNEED);
    madvise(start, length, MADV_RANDOM);
}
}

// glibc gives each new thread an arena of its own, up to eight a core, and
// keeps an arena's freed pages resident for its next allocations: one
// arena keeps that to one heap. It also maps every large block afresh and
// unmaps it when freed, and hands the heap's free top back, so that the
// start-up's images, buffers and shader compilations would touch fresh
// pages again and again, and a first touch is dear on a virtual machine.
// Kept in the heap, freed blocks serve the next allocations already
// touched.
void platform::useOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, LARGEST_HEAP_BLOCK);
    mallopt(M_TRIM_THRESHOLD, LARGEST_KEPT_FREE);
}

// The system maps a library's code in blocks around each page that runs,
// and the renderer's start-up runs a little of most of LLVM's code: much of
// it is resident before the first shader is compiled, more than compiling
// the demo's shaders needs. The file stays in the system's cache, so a
// page needed again costs a fault, not a read.
void platform::releaseShaderCompilerPages()
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return;
    // A line: addresses, permissions, offset, device, inode and the path.
    char line[PATH_MAX + 128];
    while (std::fgets(line, sizeof line, maps))
    {
        Mapping mapping;
        unsigned long begin, end;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %*s %n", &begin, &end, mapping.permissions, &pathAt) < 3)
            continue;
        mapping.begin = begin;
        mapping.end   = end;
        mapping.path  = line + pathAt;
        if (isShaderCompilerCode(mapping))
            releaseCodePages(mapping);
    }
    std::fclose(maps);
}
