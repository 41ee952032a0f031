// The texts where a count meets its noun, at 0, 1 and 2: the one form goes with exactly one ("1 new
// file", "Permanently delete 1 item", the status bar's "1 file"), every other count takes the other,
// in C++ and through the QML singleton `Counts` alike. No English translation ships, so nothing else
// picks the form.

#include "Core/Dashboard/HealthFigures.h"
#include "Core/DashboardGrid/DashboardContents.h"
#include "Core/FileLists/FormatsCard.h"
#include "Core/FileLists/LargestFilesCard.h"
#include "Core/Growth/GrowingFastest.h"
#include "Core/Trash/TrashEmptier.h"
#include "Views/Chrome/StatusBarModel.h"
#include "Views/Components/Counts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct CountTextsCase {
    // Only labels the row in SCOPED_TRACE, so that a failure names the text that broke; it is not
    // compared with anything.
    const char* text;
    // Has to be a std::function, not a plain function pointer: the QML Counts row captures the
    // local `counts`.
    std::function<QString(qint64)> make;
    const char* zero;
    const char* one;
    const char* two;
};

// Fixes the size at 12 bytes and passes its own size formatter, so the count and the knowledge are
// the only things that change the question. With 1 item known exactly, the text is "Permanently
// delete 1 item (12 bytes)? This cannot be undone."; with atLeast, both the count and the size
// gain their "at least".
QString countTextsTrash(qint64 items, qm::TrashContents::Knowledge knowledge)
{
    qm::TrashContents contents;
    contents.items = items;
    contents.bytes = 12;
    contents.knowledge = knowledge;
    return contents.question([](qint64 bytes) { return QStringLiteral("%1 bytes").arg(bytes); });
}

} // namespace

TEST(CountTexts, TheOneFormGoesWithExactlyOne)
{
    // Must outlive `cases`, since the last row's lambda holds it by reference.
    const qm::Counts counts;
    const QList<CountTextsCase> cases = {
        {"growing fastest row",
         [](qint64 n) {
             qm::GrowingFastestEntry entry;
             entry.newFiles = n;
             return qm::GrowingFastest::detail(entry, QStringLiteral("1 year"));
         },
         "0 new files \u00B7 1 year", "1 new file \u00B7 1 year", "2 new files \u00B7 1 year"},
        {"empty the Trash",
         [](qint64 n) { return countTextsTrash(n, qm::TrashContents::Knowledge::exact); },
         "Permanently delete 0 items (12 bytes)? This cannot be undone.",
         "Permanently delete 1 item (12 bytes)? This cannot be undone.",
         "Permanently delete 2 items (12 bytes)? This cannot be undone."},
        {"empty the Trash, at least",
         [](qint64 n) { return countTextsTrash(n, qm::TrashContents::Knowledge::atLeast); },
         "Permanently delete at least 0 items (at least 12 bytes)? This cannot be undone.",
         "Permanently delete at least 1 item (at least 12 bytes)? This cannot be undone.",
         "Permanently delete at least 2 items (at least 12 bytes)? This cannot be undone."},
        {"status bar", [](qint64 n) { return qm::StatusBarModel::filesNoun(n); }, "files", "file", "files"},
        {"recently modified card", [](qint64 n) { return qm::DashboardContents::files(n); }, "0 files", "1 file", "2 files"},
        {"file formats card",
         [](qint64 n) {
             qm::CategoryStat stat;
             stat.count = n;
             // section() with a start of 1 and no end keeps everything behind the first separator,
             // so the row tests "1 file" without depending on how a size is written.
             return qm::FormatsCard::leadingCaption(stat).section(QStringLiteral(" \u00B7 "), 1);   // after the size
         },
         "0 files", "1 file", "2 files"},
        {"largest files card",
         [](qint64 n) {
             qm::ConcentrationFigure figure;
             figure.sample = n;
             figure.share = 0.5;
             // The formatter's answer is a constant because the size plays no part here:
             // section(..., 0, 0) keeps only what stands before the first " = ", for example "Top
             // 1 file".
             return qm::LargestFilesCard::concentrationSentence(figure, [](qint64) { return QStringLiteral("9 GB"); })
                 .section(QStringLiteral(" = "), 0, 0);
         },
         "Top 0 files", "Top 1 file", "Top 2 files"},
        {"health reading",
         [](qint64 n) {
             qm::IntelligenceThresholds thresholds;
             // The count in this row is a threshold in days, so the noun that changes is "day",
             // not "file".
             thresholds.screenRecordingDays = n;
             return qm::HealthReadings::label(qm::HealthReading::screenRecordings, thresholds);
         },
         "screen recordings over 0 days", "screen recordings over 1 day", "screen recordings over 2 days"},
        {"QML Counts",
         [&](qint64 n) { return counts.text(double(n), QStringLiteral("%n file"), QStringLiteral("%n files")); },
         "0 files", "1 file", "2 files"},
    };
    for (const CountTextsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The expected texts are read as UTF-8 because the growing fastest row contains a middle
        // dot outside ASCII; reading them as Latin-1 would turn that dot into two characters.
        EXPECT_EQ(c.make(0), QString::fromUtf8(c.zero));
        EXPECT_EQ(c.make(1), QString::fromUtf8(c.one));
        EXPECT_EQ(c.make(2), QString::fromUtf8(c.two));
    }
}
