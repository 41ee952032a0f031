// The allocator set up for a long-lived program: large blocks keep mappings of their own, so that
// freeing one gives it back whole instead of leaving a hole in an arena.

#include "Platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using namespace qm;

namespace {

// AddressSanitizer brings an allocator of its own: glibc's mappings and heaps are then not the
// program's, and there is nothing here to look at.
constexpr bool processMemoryUnderAsan =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// Bytes of the blocks the allocator has mapped on their own.
std::size_t processMemoryMapped()
{
    return ::mallinfo2().hblkhd;
}

TEST(ProcessMemory, LargeBlocksKeepMappingsOfTheirOwnAfterLargerOnesWereFreed)
{
    if (processMemoryUnderAsan)
        GTEST_SKIP() << "glibc's allocator is not in use under AddressSanitizer";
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

namespace {

// The kernel's flags of the mapping holding `p`, from /proc/self/smaps ("" when none holds it).
QByteArray processMemoryTestFlagsAt(const void* p)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false;
            bool ok2 = false;
            const std::uintptr_t from = line.left(dash).toULongLong(&ok1, 16);
            const std::uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                inside = at >= from && at < to;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8) + ' ';
    }
    return {};
}

} // namespace

// A walking thread's heap is marked for large pages while heaps grow whole: what it allocates after
// lies in a mapping the kernel may back with 2 MiB pages ("hg"), and asking again is answered alike;
// asked before a growth larger than its heap holds, the heaps that growth comes from are marked too.
TEST(ProcessMemory, MarksTheCallingThreadsHeapForLargePages)
{
    if (processMemoryUnderAsan)
        GTEST_SKIP() << "glibc's allocator is not in use under AddressSanitizer";
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this kernel has no large pages for ordinary memory";
    struct Case {
        const char* what;
        std::function<bool()> prefer;
        std::size_t growth;   // bytes allocated, in blocks under the own-mapping threshold, once asked
    };
    const Case cases[] = {
        {"the heap now", [] { return ProcessMemory::preferLargePages(); }, 4096},
        {"the heaps of a growth", [] { return ProcessMemory::preferLargePagesFor(std::size_t(96) << 20); },
         std::size_t(96) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool marked = false;
        bool markedAgain = false;
        std::vector<QByteArray> flags;
        std::thread walker([&] {
            const ProcessMemory::LargeHeaps large;
            marked = c.prefer();
            // The growth asked for, and its last block's mapping (a heap added for it when it
            // outgrew the first).
            constexpr std::size_t step = 64 * 1024;
            std::vector<void*> blocks;
            for (std::size_t taken = 0; taken < c.growth; taken += step)
                blocks.push_back(std::malloc(std::min(step, c.growth)));
            flags.push_back(processMemoryTestFlagsAt(blocks.front()));
            flags.push_back(processMemoryTestFlagsAt(blocks.back()));
            markedAgain = c.prefer();
            for (void* b : blocks)
                std::free(b);
        });
        walker.join();
        ASSERT_TRUE(marked);
        EXPECT_TRUE(markedAgain);
        for (const QByteArray& f : flags)
            EXPECT_TRUE(f.contains(" hg ")) << f.constData();
    }
}

// Once the last walk is done its heaps are unmarked ("nh"): the kernel would otherwise go on filling
// the holes a trim gave back with large pages while the program sits idle.
TEST(ProcessMemory, AWalksHeapsAreUnmarkedOnceTheLastWalkIsDone)
{
    if (processMemoryUnderAsan)
        GTEST_SKIP() << "glibc's allocator is not in use under AddressSanitizer";
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this kernel has no large pages for ordinary memory";
    QByteArray during;
    QByteArray afterOne;
    QByteArray afterBoth;
    std::thread walker([&] {
        void* kept = nullptr;
        {
            const ProcessMemory::LargeHeaps first;
            {
                const ProcessMemory::LargeHeaps overlapping;   // walks may overlap
                ASSERT_TRUE(ProcessMemory::preferLargePages());
                kept = std::malloc(4096);   // a record the walk keeps
                during = processMemoryTestFlagsAt(kept);
            }
            afterOne = processMemoryTestFlagsAt(kept);
        }
        afterBoth = processMemoryTestFlagsAt(kept);
        std::free(kept);
        // Marked again by the next walk. The heap looked at is the one the marking probed: a thread's
        // arena may hold several heaps, and the kept record need not lie in the one probed now (a
        // fresh clone's CI saw that once). The probe's block is the next one of its size handed out.
        const ProcessMemory::LargeHeaps next;
        EXPECT_TRUE(ProcessMemory::preferLargePages());
        void* probed = std::malloc(64);
        EXPECT_TRUE(processMemoryTestFlagsAt(probed).contains(" hg ")) << processMemoryTestFlagsAt(probed).constData();
        std::free(probed);
    });
    walker.join();
    EXPECT_TRUE(during.contains(" hg ")) << during.constData();
    EXPECT_TRUE(afterOne.contains(" hg ")) << afterOne.constData();
    EXPECT_FALSE(afterBoth.contains(" hg ")) << afterBoth.constData();
    EXPECT_TRUE(afterBoth.contains(" nh ")) << afterBoth.constData();
}
