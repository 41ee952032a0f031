// Keep advice: the names a copy may have been copied from, the kind of place a folder is, and
// which copy of a group the review keeps.

#include "Core/Duplicates/DuplicateAdvisor.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {
// A fixed home keeps the results independent of the account that runs the tests.
const QString home = QStringLiteral("/home/ann");

// Every entry has size 1, and those given no date share the date 0, so neither can decide between
// them.
FileEntry at(const QString& path, Instant modified = 0) { return {path, 1, modified}; }
} // namespace

// Origins run from the nearest to the farthest: each result is stripped again until no marker is
// left, and a name without a marker gives an empty list. " copy 3" goes as one marker, so "report
// copy 3.txt" does not give "report copy.txt" on the way.
TEST(DuplicateAdvisor, OriginsStripOneMarkerAtATime)
{
    // A number in brackets counts only after a space, but may be 1 or have five digits; a bare
    // number counts as 2 or 3 here, not as 1 or 12345. "copy" matches in any case, the rest of the
    // name keeps its own, and the stem may end up empty, as in ".txt".
    const std::pair<const char*, QStringList> cases[] = {
        {"report (2).txt", {"report.txt"}},
        {"report copy.txt", {"report.txt"}},
        {"report copy 3.txt", {"report.txt"}},
        {"Report COPY.txt", {"Report.txt"}},
        {"report 2.txt", {"report.txt"}},
        {"report copy (2).txt", {"report copy.txt", "report.txt"}},
        {"report(2).txt", {}},
        {"report 1.txt", {}},
        {"photo copy 2.jpg", {"photo.jpg"}},
        {"a (1) (2).txt", {"a (1).txt", "a.txt"}},
        {"photo.jpg", {}},
        {"IMG 2.JPG", {"IMG.JPG"}},
        {"IMG 12345.JPG", {}},
        {"notes (12345).md", {"notes.md"}},
        {" copy.txt", {".txt"}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DuplicateAdvisor::origins(QString::fromUtf8(name)), expected);
    }
}

TEST(DuplicateAdvisor, PlacesOfFolders)
{
    // Set before any place is asked for, since folders such as Downloads are judged relative to
    // the home. Each test that needs it sets it itself, so their order does not matter.
    DuplicateAdvisor::setHomeForTesting(home);
    // A subfolder takes the place of the folder above it, as Desktop/Sub and Videos/2024 show, but
    // the home itself is ordinary.
    const std::pair<const char*, FilePlace> cases[] = {
        {"/home/ann/.cache/thumbs", FilePlace::derived},
        {"/home/ann/.local/share/Trash/files", FilePlace::derived},
        {"/tmp/x", FilePlace::derived},
        {"/home/ann/code/app/node_modules/lib", FilePlace::derived},
        {"/home/ann/DerivedData/x", FilePlace::derived},
        {"/home/ann/Desktop/Sub", FilePlace::staging},
        {"/home/ann/Downloads", FilePlace::staging},
        {"/home/ann/Music", FilePlace::filed},
        {"/home/ann/Videos/2024", FilePlace::filed},
        {"/home/ann", FilePlace::ordinary},
        {"/media/ann/Disk/Photos", FilePlace::ordinary},
    };
    for (const auto& [folder, place] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(DuplicateAdvisor::place(QString::fromUtf8(folder)), place);
    }
}

// Advice may be absent, but a keeper is named in every case. With advice it is the advised path;
// without, the better place decides, then the older date, then the path order.
TEST(DuplicateAdvisor, AdviceAndKeeper)
{
    DuplicateAdvisor::setHomeForTesting(home);
    struct Case {
        const char* name;
        QList<FileEntry> entries;
        std::optional<KeepAdvice> advice;
        QString keeper;
    };
    // In the second case the name outweighs the date, as the original is the newer file. With two
    // originals no single name stands out, and the oldest file is kept although it is "a 2.txt".
    // With two copies in Documents, the one dated 3 beats the one dated 5, and the Downloads copy
    // dated 1 loses on place. Where name and place point to different files there is no advice,
    // and place picks the keeper.
    const Case cases[] = {
        {"a copy.txt beside a.txt", {at("/u/a copy.txt"), at("/u/a.txt")},
         KeepAdvice{"/u/a.txt", KeepReason::originalName}, "/u/a.txt"},
        {"report copy (2) derives from report copy", {at("/u/report copy (2).txt", 1), at("/u/report copy.txt", 2)},
         KeepAdvice{"/u/report copy.txt", KeepReason::originalName}, "/u/report copy.txt"},
        {"two originals, no name advice", {at("/x/a.txt", 3), at("/y/a.txt", 2), at("/z/a 2.txt", 1)},
         std::nullopt, "/z/a 2.txt"},
        {"Documents against Downloads", {at("/home/ann/Downloads/x.pdf"), at("/home/ann/Documents/y.pdf")},
         KeepAdvice{"/home/ann/Documents/y.pdf", KeepReason::filedLocation}, "/home/ann/Documents/y.pdf"},
        {"two in Documents, one in Downloads: the older Documents copy",
         {at("/home/ann/Downloads/x.pdf", 1), at("/home/ann/Documents/y.pdf", 5), at("/home/ann/Documents/z.pdf", 3)},
         std::nullopt, "/home/ann/Documents/z.pdf"},
        {"original in Downloads against the only filed copy: no advice",
         {at("/home/ann/Downloads/p.jpg"), at("/home/ann/Pictures/p copy.jpg")},
         std::nullopt, "/home/ann/Pictures/p copy.jpg"},
        {"tie on place and date: the path first in order", {at("/b/x", 1), at("/a/x", 1)}, std::nullopt, "/a/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<KeepAdvice> advice = DuplicateAdvisor::advice(c.entries);
        EXPECT_EQ(advice, c.advice);
        EXPECT_EQ(DuplicateAdvisor::keeper(c.entries, advice), c.keeper);
    }
}
