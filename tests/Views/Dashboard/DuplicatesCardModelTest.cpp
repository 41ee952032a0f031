// The duplicates card's stamp line in a narrow column: the longest of its forms that wraps into two
// lines is taken, a day never breaks inside itself, and in the card the line shows whole with its day
// on tiles of every width the dashboard gives a medium card (it once wrapped to "last scanned Dec" and
// lost the day).
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Time/DayIndex.h"
#include "DuplicatesCardModel.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QFont>
#include <QQuickItem>
#include <QFontMetricsF>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// How many lines `text` takes at `width`, wrapped at word boundaries, and whether a word runs past:
// measured by the font's own metrics, apart from the layout the card uses.
std::pair<int, bool> duplicatesCardModelLines(const QString& text, double width, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
    return {int(std::lround(box.height() / metrics.lineSpacing())), box.width() > width + 0.5};
}

TEST(DuplicatesCardStamp, TakesTheLongestFormThatWrapsIntoTwoLines)
{
    const QDateTime at = QDateTime::currentDateTime().addDays(-3);
    const QStringList forms = DuplicatesCardModel::stampForms(2'400'000'000, 37, DayIndex::referenceSeconds(at.toUTC()));
    ASSERT_EQ(forms.size(), 3);
    for (const QString& form : forms) {
        const QString day = form.section(QStringLiteral("last scanned "), 1);
        EXPECT_FALSE(day.isEmpty() || day.contains(QLatin1Char(' '))) << "the day wraps only whole: " << qPrintable(form);
    }
    QFont font;
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    int previous = 0;
    for (double width : {900.0, 320.0, 200.0, 150.0, 120.0, 100.0, 90.0, 60.0}) {
        SCOPED_TRACE(width);
        const QString line = DuplicatesCardModel::fitLine(forms, width, font);
        const int form = int(forms.indexOf(line));
        ASSERT_GE(form, 0);
        EXPECT_GE(form, previous) << "a narrower column never takes a longer form";
        previous = form;
        const auto [lines, over] = duplicatesCardModelLines(line, width, font);
        if (form < forms.size() - 1) {
            EXPECT_TRUE(lines <= 2 && !over) << qPrintable(line);
        }
        for (int shorter = 0; shorter < form; ++shorter) {
            const auto [l, o] = duplicatesCardModelLines(forms[shorter], width, font);
            EXPECT_TRUE(l > 2 || o) << "a longer form that fits is taken: " << qPrintable(forms[shorter]);
        }
        EXPECT_TRUE(line.contains(QString::number(at.date().day()))) << "the day is kept";
    }
    EXPECT_EQ(DuplicatesCardModel::fitLine(forms, 900, font), forms[0]);
    EXPECT_TRUE(DuplicatesCardModel::fitLine({}, 100, font).isEmpty());
}

// A scan of days, weeks or over a year ago (the day's wording grows), on medium tiles from the
// 4-column tile of a narrow window up.
TEST(DuplicatesCardStamp, TheRememberedLineShowsWholeWithItsDayOnEveryMediumTile)
{
    DuplicateScanner::shared().cancel();
    const std::vector<std::pair<int, int>> cases = [] {
        std::vector<std::pair<int, int>> out;
        for (const int age : {3, 20, 400})
            for (const int width : {300, 322, 340, 356, 400, 430, 480, 560, 700})
                out.emplace_back(age, width);
        return out;
    }();
    for (const auto& [age, width] : cases) {
        SCOPED_TRACE(QStringLiteral("%1 days ago, %2 wide").arg(age).arg(width).toStdString());
        DuplicateScanStamp stamp;
        const QDateTime at = QDateTime::currentDateTime().addDays(-age);
        stamp.finishedAt = DayIndex::referenceSeconds(at.toUTC());
        stamp.reclaimable = 2'400'000'000;
        stamp.groupCount = 37;
        stamp.candidates = 5120;
        DuplicateScanStampStore::shared().record(stamp);
        qmtest::ViewHost host;
        QQuickItem* root = host.show("Item { Tile.size: Qt.size(width, height); DuplicatesCard { anchors.fill: parent } }",
                                     QSize(width, 400));
        ASSERT_TRUE(root);
        QQuickItem* line = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (line = host.first("duplicatesStampLine")) != nullptr; }, 30s));
        const QString text = line->property("text").toString();
        EXPECT_FALSE(line->property("truncated").toBool()) << qPrintable(text);
        EXPECT_LE(line->property("lineCount").toInt(), 2) << qPrintable(text);
        EXPECT_TRUE(text.contains(QString::number(at.date().day()))) << qPrintable(text);
    }
    DuplicateScanStampStore::shared().clear();
}

} // namespace
