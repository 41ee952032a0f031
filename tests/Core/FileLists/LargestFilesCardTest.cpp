// The "Largest files" card without a view: row fitting with and without the concentration block,
// the sentence and help, the detail line, the action lists and the backdrop's shares.
#include "Core/FileLists/LargestFilesCard.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Prints the bare number, so the expected sentences do not depend on units or rounding.
QString largestFilesCardTestBytes(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" B");
}

LargestFile largestFilesCardTestFile(const QString& path, qint64 bytes)
{
    LargestFile file;
    file.entry.path = path;
    file.entry.bytes = bytes;
    return file;
}

} // namespace

TEST(LargestFilesCard, RowFitting)
{
    struct Case {
        const char* name;
        double w, h;
        bool wide, concentration;
        int files;
        LargestFilesCard::RowFit fit;
    };
    // Rows are between 50 and 62 high, and one is shown even when the height is only 20. In the
    // wide layout the rows take 58 % of the width (900 gives 522) and the concentration block
    // costs no height: three rows and two gaps of 8 fill all 180. Buttons depend on the row width:
    // 400 and 522 have them, 348 does not.
    const Case cases[] = {
        {"with the concentration figure", 300, 300, false, true, 40, {4, 54, 300, false}},
        {"without it", 300, 300, false, false, 40, {5, 52, 300, false}},
        {"wide", 900, 180, true, true, 40, {3, (180 - 16) / 3.0, 522, true}},
        {"wide but narrow rows", 600, 180, true, true, 40, {3, (180 - 16) / 3.0, 348, false}},
        {"too low for one", 400, 20, false, false, 40, {1, 50, 400, true}},
        {"fewer files than fit", 300, 300, false, false, 2, {2, 62, 300, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LargestFilesCard::RowFit got = LargestFilesCard::fit(c.w, c.h, c.wide, c.concentration, c.files);
        EXPECT_EQ(got.shown, c.fit.shown);
        EXPECT_NEAR(got.rowHeight, c.fit.rowHeight, 1e-9);
        EXPECT_EQ(got.rowWidth, c.fit.rowWidth);
        EXPECT_EQ(got.buttons, c.fit.buttons);
    }
}

TEST(LargestFilesCard, TextsActionsAndShares)
{
    const auto f = largestFilesCardTestBytes;
    EXPECT_TRUE(LargestFilesCard::concentrationSentence({900, 0.3, 250}, f).startsWith("Top 100 files = "));
    // The number in the sentence is the file count, at most 100: 250 files give "Top 100", 37 give
    // "Top 37". A share as small as 0.3 % is written with "<" instead of as zero.
    EXPECT_TRUE(LargestFilesCard::concentrationSentence({900, 0.003, 37}, f).startsWith("Top 37 files = <"));
    EXPECT_TRUE(LargestFilesCard::concentrationSentence({900, 0.3, 37}, f).endsWith("of indexed space (900 B)"));
    EXPECT_TRUE(LargestFilesCard::concentrationHelp({900, 0.3, 250}, 4000000, f).startsWith("Ranked over the 250 indexed files"));

    LargestFile file = largestFilesCardTestFile("/home/u/Movies/big.mov", 10);
    EXPECT_EQ(LargestFilesCard::detail(file), "Movies");
    // Only the package tag reaches the detail line; the other tag adds nothing to it.
    file.tags = {LargestFileTag::package, LargestFileTag::sameNameAndSize};
    EXPECT_EQ(LargestFilesCard::detail(file), "Movies \u00B7 package");

    EXPECT_EQ(LargestFilesCard::actions(file, false), (QStringList{"show", "reveal", "preview"}));
    // The second argument removes "show" and leaves the rest in order; "trash" comes last, and
    // only for a file that may be trashed.
    EXPECT_EQ(LargestFilesCard::actions(file, true), (QStringList{"reveal", "preview"}));
    file.canTrash = true;
    EXPECT_EQ(LargestFilesCard::actions(file, false), (QStringList{"show", "reveal", "preview", "trash"}));
    EXPECT_EQ(LargestFilesCard::actions(file, true), (QStringList{"reveal", "preview", "trash"}));

    // Used when there are no files or the largest has 0 bytes, where dividing by the largest would
    // fail. Otherwise each share is relative to the first file: 2 of 8 gives 0.25.
    const QList<double> fallback{1.0, 0.5, 0.28, 0.14, 0.08};
    EXPECT_EQ(LargestFilesCard::shares({}), fallback);
    EXPECT_EQ(LargestFilesCard::shares({largestFilesCardTestFile("/a", 0)}), fallback);
    EXPECT_EQ(LargestFilesCard::shares({largestFilesCardTestFile("/a", 8), largestFilesCardTestFile("/b", 2)}),
              (QList<double>{1.0, 0.25}));
}
