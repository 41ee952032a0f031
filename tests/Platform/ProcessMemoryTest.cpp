// The allocator set up for a long-lived program: large blocks keep mappings of their own, so that
// freeing one gives it back whole instead of leaving a hole in an arena.

#include "Platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

using namespace qm;

namespace {

// Bytes of the blocks the allocator has mapped on their own.
std::size_t processMemoryMapped()
{
    return ::mallinfo2().hblkhd;
}

TEST(ProcessMemory, LargeBlocksKeepMappingsOfTheirOwnAfterLargerOnesWereFreed)
{
    ProcessMemory::configure();
    // A large mapped block freed first: left to itself glibc would raise its threshold above every
    // case below and serve them from an arena.
    void* volatile large = std::malloc(24 << 20);
    std::memset(large, 1, 4096);
    std::free(large);
    struct Case {
        const char* what;
        std::size_t bytes;
        bool ownMapping;
    } cases[] = {
        {"a small block", 4096, false},
        {"at the threshold", ProcessMemory::ownMappingFrom, true},
        {"a table's storage", 3 << 20, true},
        {"a name store", 16 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = processMemoryMapped();
        void* volatile block = std::malloc(c.bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 1, 64);
        EXPECT_EQ(processMemoryMapped() >= before + c.bytes, c.ownMapping);
        std::free(block);
        EXPECT_EQ(processMemoryMapped(), before); // given back whole, or never mapped
    }
}

} // namespace
