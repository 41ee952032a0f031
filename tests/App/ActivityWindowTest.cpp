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
    Browser::shared().showDashboard();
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
