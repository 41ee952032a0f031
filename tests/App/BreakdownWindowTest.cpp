// The breakdown card in the program's dashboard as main wires it: the kinds of the test's home show
// as rows with their sizes and shares, the pointer on a row focuses that kind on the donut, and a
// press on a row opens the kind's largest files in a popover at the list, which Escape closes.
#include "Core/DashboardGrid/DashboardJump.h"
#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class BreakdownWindow : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        // Files of three kinds in the home the index scans: videos the largest.
        const QString home = QDir::homePath();
        ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Videos/trip.mkv"), QByteArray(4'000'000, 'v')));
        ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Music/song.mp3"), QByteArray(1'500'000, 'a')));
        ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/notes.txt"), QByteArray(300'000, 'd')));
    }
    QQuickItem* find(const QString& name, QQuickItem* under = nullptr)
    {
        return qmtest::findShown(under ? under : window->contentItem(), name);
    }
};

} // namespace

TEST_F(BreakdownWindow, RowsFocusTheDonutAndOpenTheKindsFiles)
{
    AppSettings::shared().setDashboardLayout({});
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NO_FATAL_FAILURE(showDashboard());
    QQuickItem* screen = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (screen = find(QStringLiteral("dashboardScreen"))) && find(QStringLiteral("tile:breakdown")); }, 60s));
    DashboardJump::shared().post(QStringLiteral("breakdown"));
    QObject* glide = screen->findChild<QObject*>(QStringLiteral("pageGlide"));
    ASSERT_NE(glide, nullptr);
    // The video row once the scan has been published and the page has come to rest on the card,
    // looked up afresh at every try (the list is made anew as the figures arrive).
    QQuickItem* tile = nullptr;
    QQuickItem* video = nullptr;
    QPointF last(-1, -1);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        tile = find(QStringLiteral("tile:breakdown"));
        video = tile ? find(QStringLiteral("breakdownRow:video"), tile) : nullptr;
        if (!video || glide->property("running").toBool() || !find(QStringLiteral("breakdownRow:audio"), tile))
            return false;
        const QPointF at = video->mapToScene(QPointF(video->width() / 2, video->height() / 2));
        return qmtest::restsInView(window, at, last, QStringLiteral("breakdown"));
    }, 90s)) << "tile " << (tile != nullptr) << " video " << (video != nullptr) << " at " << last.y() << " of " << window->height()
             << " mini " << (tile && find(QStringLiteral("breakdownMini"), tile)) << " placeholder "
             << (tile && find(QStringLiteral("breakdownPlaceholder"), tile)) << " size " << (tile ? tile->width() : 0) << "x"
             << (tile ? tile->height() : 0);
    // The largest kind is lit while nothing is focused; its size and share are written out.
    EXPECT_TRUE(video->property("highlighted").toBool());
    EXPECT_FALSE(find(QStringLiteral("categorySize"), video)->property("text").toString().isEmpty());
    EXPECT_FALSE(find(QStringLiteral("categoryShare"), video)->property("text").toString().isEmpty());

    // The pointer on the audio row focuses audio on the donut and fades the video row.
    QQuickItem* audio = find(QStringLiteral("breakdownRow:audio"), tile);
    ASSERT_NE(audio, nullptr);
    QTest::mouseMove(window, audio->mapToScene(QPointF(audio->width() / 2, audio->height() / 2)).toPoint());
    QQuickItem* donut = find(QStringLiteral("storageDonut"), tile);
    ASSERT_NE(donut, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return donut->property("focusedSlice").toString() == QStringLiteral("audio"); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return video->opacity() < 1.0; }, 30s));

    // A press opens the kind's largest files.
    QTest::mouseClick(window, Qt::LeftButton, {}, audio->mapToScene(QPointF(audio->width() / 2, audio->height() / 2)).toPoint());
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (sheet = find(QStringLiteral("fileListSheet"))); }, 30s));
    EXPECT_EQ(sheet->property("listId").toString(), QStringLiteral("kind.audio"));
    // It stands in the popover at the list, not in a sheet over the window; Escape closes it and the
    // keyboard is back on the row.
    QObject* popover = tile->findChild<QObject*>(QStringLiteral("breakdownPopover"));
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->property("opened").toBool());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !find(QStringLiteral("fileListSheet")); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return audio->hasActiveFocus(); }, 30s));
}
