// The activity card in the program's dashboard as main wires it: files written in the test's home
// give the range its files; the pointer on the range's first day (none touched) rolls the headline's
// number to that day's count and names the day, and leaving the chart rolls it back to the total.
#include "Core/Browser/Browser.h"
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ActivityWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        const QString home = QDir::homePath();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/note%1.txt").arg(i), QByteArray(20'000, 'n')));
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
};

} // namespace

TEST_F(ActivityWindow, PointingAtADayRollsTheHeadlineToItsCount)
{
    AppSettings::shared().setDashboardLayout({});
    AppSettings::shared().setDashboardRange(DashRange::month);
    ASSERT_NO_FATAL_FAILURE(start(true));
    window->resize(1400, 1000);
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* card = nullptr;
    QQuickItem* curves = nullptr;
    QPointF last(-1, -1);
    // The first day's column once the scan is published and the page rests with the chart in view.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        card = find(QStringLiteral("activityCard"));
        curves = card ? find(QStringLiteral("activityCurves"), card) : nullptr;
        if (!curves || curves->width() < 100 || card->property("act").toMap().value("total").toLongLong() < 1)
            return false;
        const int days = int(card->property("act").toMap().value("points").toList().size());
        const QPointF at = curves->mapToScene(QPointF(42 + (curves->width() - 42) / std::max(days, 1) / 2, curves->height() / 2));
        return qmtest::restsInView(window, at, last, QStringLiteral("activity"));
    }, 90s)) << (card != nullptr) << " " << (curves != nullptr);
    const QVariantMap act = card->property("act").toMap();
    const QVariantMap first = act.value("points").toList().constFirst().toMap();
    ASSERT_NE(first.value("countText").toString(), act.value("totalText").toString());
    // The pointer on the first day's column, moved again at each try to where the column stands then
    // (the page may still lay itself out); the headline's items looked up afresh.
    QQuickItem* number = nullptr;
    QObject* rolling = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        curves = find(QStringLiteral("activityCurves"), card);
        if (!curves)
            return false;
        const int days = int(act.value("points").toList().size());
        QTest::mouseMove(window, curves->mapToScene(QPointF(42 + (curves->width() - 42) / std::max(days, 1) / 2, curves->height() / 2)).toPoint());
        number = find(QStringLiteral("activityNumber"), card);
        QQuickItem* caption = find(QStringLiteral("activityCaption"), card);
        rolling = number ? number->property("figure").value<QObject*>() : nullptr;
        return rolling && caption && caption->property("text").toString().contains(first.value("stamp").toString())
               && rolling->property("shown").toString() == first.value("countText").toString();
    }, 60s));
    // Leaving the chart rolls the number back to the range's total.
    QSignalSpy rolls(rolling, SIGNAL(rollStarted(int)));
    QTest::mouseMove(window, QPoint(5, 5));
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return rolling->property("shown").toString() == card->property("act").toMap().value("totalText").toString();
    }, 30s));
    EXPECT_GE(rolls.count(), 1);
}

// The heat map follows the range: a year, then a quarter, on a tile whose size never changes. The
// bands shown cover every day of the range once, in order, and today sits in its own weekday's row
// (the rows run Monday to Sunday). The bands were laid out only on a size change: after the switch
// the quarter's days were cut by the year's plan and today stood in the wrong row.
TEST_F(ActivityWindow, TheHeatMapFollowsARangeChange)
{
    AppSettings::shared().setDashboardLayout({QStringLiteral("activity|8|2")});
    AppSettings::shared().setDashboardRange(DashRange::year);
    ASSERT_NO_FATAL_FAILURE(start(true));
    window->resize(1400, 1000);
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    for (const auto& [range, days] : {std::pair{DashRange::year, 365}, std::pair{DashRange::quarter, 90}}) {
        SCOPED_TRACE(days);
        AppSettings::shared().setDashboardRange(range);
        QQuickItem* card = nullptr;
        QQuickItem* grid = nullptr;
        QString why;
        // The shown bands, read off the drawn items once they agree with the range's figures.
        const auto bandsCover = [&] {
            card = find(QStringLiteral("activityCard"));
            grid = card ? find(QStringLiteral("activityWeekGrid"), card) : nullptr;
            if (!grid) {
                why = QStringLiteral("no heat map shown");
                return false;
            }
            const QVariantMap act = card->property("act").toMap();
            const int count = int(act.value("heatCounts").toList().size());
            if (act.value("days").toInt() != days || count < 1) {
                why = QStringLiteral("range %1, %2 days").arg(act.value("days").toInt()).arg(count);
                return false;
            }
            int next = 0;
            int leading = -1;
            for (int i = 0;; ++i) {
                QQuickItem* band = find(QStringLiteral("weekBand%1").arg(i), grid);
                if (!band)
                    break;
                const int first = band->property("first").toInt();
                const int shown = int(band->property("counts").toList().size());
                if (first != next || shown < 1) {
                    why = QStringLiteral("band %1 shows %2 days from %3, expected from %4").arg(i).arg(shown).arg(first).arg(next);
                    return false;
                }
                if (i == 0)
                    leading = band->property("leading").toInt();
                next = first + shown;
            }
            if (next != count) {
                why = QStringLiteral("the bands cover %1 of %2 days").arg(next).arg(count);
                return false;
            }
            // The first day's weekday starts the first band; today is the last day.
            const QDate today = QDate::currentDate();
            const int firstWeekday = today.addDays(-(count - 1)).dayOfWeek() - 1;
            const int todayRow = (leading + count - 1) % 7;
            if (leading != firstWeekday || todayRow != today.dayOfWeek() - 1) {
                why = QStringLiteral("leading %1 (the first day is weekday %2), today in row %3").arg(leading).arg(firstWeekday).arg(todayRow);
                return false;
            }
            return true;
        };
        EXPECT_TRUE(qmtest::waitUntil(bandsCover, 90s)) << why.toStdString();
        if (qEnvironmentVariableIsSet("QM_SHOT_DIR") && card)
            qmtest::settledGrab(window).save(qEnvironmentVariable("QM_SHOT_DIR") + QStringLiteral("/activity-heat-%1.png").arg(days));
    }
}
