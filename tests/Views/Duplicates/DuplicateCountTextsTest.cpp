// Every text of the duplicates card, review and move to the Trash that carries a count, at 0, 1 and
// 2: the noun (and its verb) follows the count ("Review 1 Group", "Move 1 copy to Trash?").
#include "Views/Dashboard/DuplicatesCardModel.h"
#include "Views/Duplicates/DuplicateGroupsModel.h"
#include "Views/Duplicates/DuplicateReviewScreen.h"
#include "Views/Duplicates/DuplicateScanProgressModel.h"
#include "Views/Duplicates/DuplicateTrashFlow.h"

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <functional>

using namespace qm;

// Runs a table of text builders, each called with the counts 0, 1 and 2, and compares every result
// with the full wording expected. The builders are called without a model, screen or scan behind
// them, so a row needs only a callable and three strings. A new text that carries a count is
// covered by adding a row; the loops stay as they are.
TEST(DuplicateCountTexts, TheNounFollowsTheCount)
{
    struct Case {
        const char* name;
        // One type for lambdas, with or without captures, and for plain function pointers such as
        // &DuplicateTrashFlow::moreFolders.
        std::function<QString(qint64)> text;
        // The index is the count itself. A row with fewer than three texts still compiles and
        // leaves null pointers, which would compare equal to an empty result.
        std::array<const char*, 3> at;   // the texts at 0, 1 and 2
    };
    // Fixed, so that only the count varies within a row. Lambdas below capture it by reference, so
    // it must outlive the table.
    const QString mb = QStringLiteral("5 MB");
    // Where a text says more than the count, section() cuts out the part under test: the stamp
    // line keeps what lies between the first " in " and the next " · ". Where two numbers appear,
    // the noun follows the total: showingLine gets min(n, 1) and n, so at 2 it must read "1 of 2
    // groups".
    const Case cases[] = {
        {"review pill", [](qint64 n) { return DuplicatesCardModel::reviewPill(n); }, {"Review 0 Groups", "Review 1 Group", "Review 2 Groups"}},
        {"stale badge's help", [](qint64 n) { return DuplicatesCardModel::staleHelp(n); },
         {"0 files changed since the scan", "1 file changed since the scan", "2 files changed since the scan"}},
        {"clean face", [&](qint64 n) { return DuplicatesCardModel::compared(n, mb); },
         {"Compared 0 files of 5 MB", "Compared 1 file of 5 MB", "Compared 2 files of 5 MB"}},
        {"card's stamp line", [](qint64 n) { return DuplicatesCardModel::stampText(0, n, 0).section(" in ", 1).section(" · ", 0, 0); },
         {"0 groups", "1 group", "2 groups"}},
        {"groups so far", [](qint64 n) { return DuplicateScanProgressModel::groupsLine(n); },
         {"0 groups so far", "1 group so far", "2 groups so far"}},
        {"scan counters", [&](qint64 n) { return DuplicateScanProgressModel::counterLine(0, n, mb); },
         {"0 of 0 files · 5 MB read", "0 of 1 file · 5 MB read", "0 of 2 files · 5 MB read"}},
        {"card's counters", [&](qint64 n) { return DuplicatesCardModel::counters(n, n, mb); },
         {"0 of 0 files · 5 MB read", "1 of 1 file · 5 MB read", "2 of 2 files · 5 MB read"}},
        {"group detail", [&](qint64 n) { return DuplicateGroupsModel::copiesEach(n, mb); },
         {"0 copies · 5 MB each", "1 copy · 5 MB each", "2 copies · 5 MB each"}},
        {"confirmation title", [](qint64 n) { return DuplicateTrashFlow::title(n); },
         {"Move 0 copies to Trash?", "Move 1 copy to Trash?", "Move 2 copies to Trash?"}},
        {"more folders", &DuplicateTrashFlow::moreFolders,
         {"…and 0 more folders", "…and 1 more folder", "…and 2 more folders"}},
        {"action bar", &DuplicateReviewScreen::markedText, {"0 copies marked", "1 copy marked", "2 copies marked"}},
        {"group count", &DuplicateReviewScreen::groupsText, {"0 groups", "1 group", "2 groups"}},
        {"empty review",
         [&](qint64 n) { return DuplicateReviewScreen::emptyMessage(n, mb).section(" or more", 0, 0); },
         {"Quillmoor compared 0 files of 5 MB", "Quillmoor compared 1 file of 5 MB", "Quillmoor compared 2 files of 5 MB"}},
        {"footer", [&](qint64 n) { return DuplicateReviewScreen::comparedLine(n, mb); },
         {"Compared 0 files of 5 MB or more, byte for byte.", "Compared 1 file of 5 MB or more, byte for byte.",
          "Compared 2 files of 5 MB or more, byte for byte."}},
        {"footer while searching", [](qint64 n) { return DuplicateReviewScreen::showingLine(std::min<qint64>(n, 1), n); },
         {"Showing 0 of 0 groups.", "Showing 1 of 1 group.", "Showing 1 of 2 groups."}},
        {"unreadable folders", [](qint64 n) { return DuplicateReviewScreen::blockedText(n).section(",", 0, 0); },
         {"0 folders were closed to Quillmoor", "1 folder was closed to Quillmoor", "2 folders were closed to Quillmoor"}},
        {"hero's spoken name", [&](qint64 n) { return DuplicateReviewScreen::heroName(mb, n, n); },
         {"5 MB reclaimable · 0 groups · 0 extra copies", "5 MB reclaimable · 1 group · 1 extra copy",
          "5 MB reclaimable · 2 groups · 2 extra copies"}},
    };
    for (const Case& c : cases) {
        for (qint64 n = 0; n < 3; ++n) {
            // Lives for one pass of the inner loop, so a failure names its row and count, as in
            // "footer at 1".
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(n));
            // EXPECT rather than ASSERT, so one wrong text doesn't hide the others. The expected
            // strings hold "·" and "…", hence the UTF-8 decoding.
            EXPECT_EQ(c.text(n), QString::fromUtf8(c.at[size_t(n)]));
        }
    }
}
