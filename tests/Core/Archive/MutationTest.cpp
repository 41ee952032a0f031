// 5,000 seeded mutations of one archive: whatever the bytes say, the reader and the extractor end
// (no crash, no hang), and nothing lands outside the sandbox.

#include "ArchiveFixture.h"

#include <QScopeGuard>

#include <filesystem>
#include <stdlib.h>
#include <random>

using namespace qm;
using namespace qmtest;
using Entry = ZipWriter::Entry;

TEST(ArchiveMutations, FiveThousandSeededMutationsStayInsideTheSandbox)
{
    ZipWriter zip;
    zip.entries = {Entry::folder("docs/"), Entry::file("docs/readme.txt", QByteArray(3000, 'r'), 8),
                   Entry::file("docs/raw.bin", "0123456789"), Entry::link("docs/here", "readme.txt"),
                   Entry::link("docs/up", "../docs"), Entry::file("top.txt", "top", 8)};
    zip.entries[1].unixTime = 1700000000;
    const QByteArray base = zip.build();
    std::mt19937 random(20261214); // the seed makes a failure reproducible
    // In memory where there is a tmpfs: thousands of small runs on a shared disk wait on its journal.
    char shm[] = "/dev/shm/quillmoor-mutations-XXXXXX";
    const bool inMemory = ::mkdtemp(shm) != nullptr;
    Sandbox box(inMemory ? QString::fromLatin1(shm) : makeTempDir(QStringLiteral("mutations")));
    const auto cleanUp = qScopeGuard([&] {
        std::error_code ignored;
        if (inMemory)
            std::filesystem::remove_all(shm, ignored);
    });
    int extracted = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes = base;
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits; ++e) {
            const int at = int(random() % bytes.size());
            switch (random() % 4) {
            case 0: bytes[at] = char(random()); break;                               // a byte
            case 1: bytes[at] = char(bytes[at] ^ (1 << (random() % 8))); break;       // a bit
            case 2: bytes[at] = char(0xFF); break;                                    // a saturated field
            default: if (bytes.size() > 30) bytes.remove(at, 1 + int(random() % 4)); // a cut
            }
        }
        ASSERT_TRUE(writeFile(box.archive, bytes));
        const auto outcome = box.extract();
        if (valueOf(outcome))
            ++extracted;
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(box.root).toStdString(), ignored);
        if (!box.outsideUntouched())
            FAIL() << "round " << round;
    }
    // The mutations reach the extractor, not only the reader.
    EXPECT_GT(extracted, 500);
}
