// Working arrays in mappings of their own marked for large pages: aligned so that the kernel can
// back them with large pages, writable to their last byte, gone from the process once released.

#include "Platform/LargePageMemory.h"
#include "Platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <numeric>

using namespace qm;

namespace {

// The flags the kernel lists for the mapping that starts at `start` (empty when none starts there).
QString largePageMappingFlags(const void* start)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const QString want = QString::number(reinterpret_cast<std::uintptr_t>(start), 16) + QLatin1Char('-');
    bool inside = false;
    // Line by line: the whole listing at once would grow the allocator's heap for the tests after.
    // (A file of /proc reads as empty to atEnd(): read until a line comes back empty.)
    for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (!text.isEmpty() && text.front().isLetterOrNumber() && text.contains(QLatin1Char('-'))
            && !text.startsWith(QLatin1String("VmFlags")))
            inside = text.startsWith(want);
        else if (inside && text.startsWith(QLatin1String("VmFlags:")))
            return text;
    }
    return {};
}

TEST(LargePageMemory, LargeBlocksGetAlignedMappingsMarkedForLargePagesAndGoWhenReleased)
{
    // The allocator set up as the program sets it: the small cases below come from it, and left to
    // itself glibc would raise its thresholds after the first mapped block is freed, for every later
    // test in this process.
    ProcessMemory::configure();
    struct Case {
        const char* what;
        std::size_t bytes;
        bool ownMapping;
    } cases[] = {
        {"a small block", 4096, false},
        {"at the threshold", LargePageMemory::largeFrom, true},
        {"a column of 200,000 numbers", 200000 * 8, true},
        {"a little over one large page", LargePageMemory::largePage + 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* block = static_cast<unsigned char*>(LargePageMemory::allocate(c.bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xab, c.bytes);
        EXPECT_EQ(block[c.bytes - 1], 0xab);
        const QString flags = largePageMappingFlags(block);
        if (c.ownMapping) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePageMemory::largePage, 0u);
            EXPECT_TRUE(flags.contains(QLatin1String(" hg"))) << flags.toStdString();
        }
        LargePageMemory::release(block, c.bytes);
        if (c.ownMapping) {
            EXPECT_TRUE(largePageMappingFlags(block).isEmpty());
        }
    }
}

TEST(LargePageMemory, AVectorKeepsItsValuesAsItGrowsIntoLargeBlocks)
{
    LargePageMemory::Vector<qint64> column;
    // Grown from a large block on: the steps below it would come from the allocator's own mappings.
    column.reserve(200000);
    for (qint64 i = 0; i < 400000; ++i)
        column.push_back(i * 3);
    ASSERT_EQ(column.size(), 400000u);
    EXPECT_EQ(std::accumulate(column.begin(), column.end(), qint64(0)), qint64(3) * 399999 * 400000 / 2);
    LargePageMemory::Vector<qint64> copy = column;
    column.assign(10, 7);
    EXPECT_EQ(copy[399999], 399999 * 3);
    EXPECT_EQ(column, (LargePageMemory::Vector<qint64>(10, 7)));
}

} // namespace
