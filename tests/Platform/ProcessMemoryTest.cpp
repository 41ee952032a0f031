#include "Platform/ProcessMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <thread>

using namespace qm;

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
// lies in a mapping the kernel may back with 2 MiB pages ("hg"), and asking again is answered alike.
TEST(ProcessMemory, MarksTheCallingThreadsHeapForLargePages)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "this kernel has no large pages for ordinary memory";
    bool marked = false;
    bool markedAgain = false;
    QByteArray flags;
    std::thread walker([&] {
        const ProcessMemory::LargeHeaps large;
        marked = ProcessMemory::preferLargePages();
        void* block = std::malloc(4096);
        flags = processMemoryTestFlagsAt(block);
        markedAgain = ProcessMemory::preferLargePages();
        std::free(block);
    });
    walker.join();
    ASSERT_TRUE(marked);
    EXPECT_TRUE(markedAgain);
    EXPECT_TRUE(flags.contains(" hg ")) << flags.constData();
}
