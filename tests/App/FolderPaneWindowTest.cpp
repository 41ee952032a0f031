// The folder pane's finishing touches in the program's window as main wires it: a drag's badge in a
// window of its own that follows the pointer and goes with the drag, the drop outline easing in (at
// once under reduced motion or with animations off), the window's interaction lock as its presenter
// answers it, and the header's round Shuffle button beside the kind chips.

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/DesktopAccessibility.h"
#include "ProgramWindow.h"
#include "Theme/Theme.h"
#include "Views/Components/DragStarter.h"
#include "Views/DragBadgeWindow/DragBadgePresenter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <functional>
#include <numbers>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// A tenth of a second of a 440 Hz tone, 8 kHz mono 16-bit PCM, as a WAV file's bytes.
QByteArray folderPaneTone()
{
    constexpr int rate = 8000, samples = 800;
    QByteArray wav;
    const auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char((value >> (8 * i)) & 0xff));
    };
    wav += "RIFF";
    put(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    for (int i = 0; i < samples; ++i)
        put(quint16(qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate))), 2);
    return wav;
}

// apple.txt, banana.txt, cherry.txt and, when asked, tone.wav.
class FolderPaneWindow : public qmtest::ProgramWindow {
protected:
    void launch(bool withSong = false)
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("pane"))).canonicalFilePath();
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt"})
            ASSERT_TRUE(qmtest::writeFile(folder + "/" + name, "x"));
        if (withSong) {
            ASSERT_TRUE(qmtest::writeFile(folder + "/tone.wav", folderPaneTone()));
        }
        ASSERT_NO_FATAL_FAILURE(start(true));
        const int rows = withSong ? 4 : 3;
        ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().visibleItems().size() == rows; }, 90s));
        ASSERT_TRUE(qmtest::waitUntil([&] { return rowOf("cherry.txt") != nullptr; }, 30s));
    }
    QQuickItem* shown(const char* name) const { return qmtest::findShown(window->contentItem(), QString::fromLatin1(name)); }
    QQuickItem* rowOf(const char* name) const
    {
        QQuickItem* list = shown("fileList");
        return list ? qmtest::findShownRow(list, folder + "/" + name) : nullptr;
    }
    QPoint centre(QQuickItem* item) const { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(window, Qt::LeftButton, modifiers, centre(item));
    }
    QObject* context() const
    {
        QQuickItem* root = shown("rootView");
        return root ? root->property("context").value<QObject*>() : nullptr;
    }
    void shoot(const QString& name) const
    {
        if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
            window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/" + name);
    }
};

} // namespace

// Three rows dragged: while the drag runs its badge floats in a window of its own at the pointer,
// picturing the grabbed row with the count, and the drag's own picture is a clear dot; released,
// the session ends and the window goes.
TEST_F(FolderPaneWindow, ADragShowsItsBadgeInAWindowOfItsOwnThatGoesWithTheDrag)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    DragBadgePresenter& badge = DragBadgePresenter::shared();
    click(rowOf("apple.txt"));
    click(rowOf("cherry.txt"), Qt::ShiftModifier);
    ASSERT_EQ(Browser::shared().selectedURLs().size(), 3);

    bool shown = false, visible = false, atPointer = false, takesNoClick = false;
    QImage dragPicture, badgePicture;
    QPointer<QWindow> badgeWindow;
    DragStarter::setRunner([&](QDrag& drag) {
        shown = badge.isShown();
        badgeWindow = badge.window();
        if (badgeWindow) {
            visible = badgeWindow->isVisible();
            atPointer = badgeWindow->position() == DragBadgePresenter::origin(QCursor::pos(), badge.ground());
            takesNoClick = badgeWindow->flags().testFlag(Qt::WindowTransparentForInput);
        }
        badgePicture = badge.picture();
        dragPicture = drag.pixmap().toImage();
        return Qt::IgnoreAction;
    });
    const QPoint from = centre(rowOf("banana.txt"));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(6, 0));
    QTest::mouseMove(window, from + QPoint(30, 6));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(30, 6));
    DragStarter::setRunner({});

    EXPECT_TRUE(shown) << "the session's showBadge is the program's badge window";
    EXPECT_TRUE(visible);
    EXPECT_TRUE(atPointer);
    EXPECT_TRUE(takesNoClick);
    ASSERT_FALSE(badgePicture.isNull());
    EXPECT_GT(badgePicture.width() / badgePicture.devicePixelRatio(), 26 + 8 + 22) << "picture, name and count";
    ASSERT_FALSE(dragPicture.isNull());
    EXPECT_EQ(dragPicture.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(dragPicture.pixel(0, 0)), 0) << "the drag's own picture shows nothing";
    EXPECT_TRUE(qmtest::waitUntil([&] { return !badge.isShown() && badgeWindow.isNull(); }, 20s))
        << "the badge goes when the drag ends";
    EXPECT_FALSE(badge.isFollowing());
}

// Files dragged over the shown folder light the pane's outline: with animations on it eases from the
// pane's border to the accent line; with reduced motion, or with animations off, it is lit at once.
// Leaving puts the border back the same way.
TEST_F(FolderPaneWindow, TheDropOutlineEasesInUnlessMotionIsReducedOrAnimationsAreOff)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    QQuickItem* outline = shown("dropOutline");
    QQuickItem* pane = shown("folderPane");
    ASSERT_NE(outline, nullptr);
    ASSERT_NE(pane, nullptr);
    const QPoint over = pane->mapToScene(QPointF(pane->width() / 2, pane->height() - 40)).toPoint();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QDir::homePath())});

    struct Case { const char* name; bool animations; bool reduceMotion; bool eases; };
    for (const Case& c : {Case{"animations on", true, false, true}, Case{"reduced motion", true, true, false},
                          Case{"animations off", false, false, false}}) {
        SCOPED_TRACE(c.name);
        AppSettings::shared().setAnimationsEnabled(c.animations);
        qputenv("QUILLMOOR_REDUCE_MOTION", c.reduceMotion ? "1" : "0");
        DesktopAccessibility::shared().refresh();
        ASSERT_TRUE(qmtest::waitUntil([&] { return Theme::shared().animate() == c.eases; }, 10s));
        ASSERT_TRUE(qmtest::waitUntil([&] { return !outline->property("moving").toBool(); }, 10s));
        EXPECT_DOUBLE_EQ(outline->property("borderWidth").toDouble(), 1);

        QDragEnterEvent enter(over, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QGuiApplication::sendEvent(window, &enter);
        EXPECT_TRUE(outline->property("lit").toBool());
        EXPECT_EQ(outline->property("moving").toBool(), c.eases);
        if (c.eases)
            EXPECT_LT(outline->property("borderWidth").toDouble(), 2) << "lit at once";
        else
            EXPECT_DOUBLE_EQ(outline->property("borderWidth").toDouble(), 2);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return !outline->property("moving").toBool() && outline->property("borderWidth").toDouble() == 2;
        }, 10s));
        const QColor lit = outline->property("borderColor").value<QColor>();
        EXPECT_EQ(lit.rgb() & 0xFFFFFF, Theme::shared().accentInk().rgb() & 0xFFFFFF);
        EXPECT_NEAR(lit.alphaF(), 0.65, 0.01);
        if (c.eases)
            shoot("drop-outline-lit.png");

        QDragLeaveEvent leave;
        QGuiApplication::sendEvent(window, &leave);
        EXPECT_FALSE(outline->property("lit").toBool());
        EXPECT_EQ(outline->property("moving").toBool(), c.eases);
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return !outline->property("moving").toBool() && outline->property("borderWidth").toDouble() == 1;
        }, 10s));
    }
    qunsetenv("QUILLMOOR_REDUCE_MOTION");
    DesktopAccessibility::shared().refresh();
    AppSettings::shared().setAnimationsEnabled(true);
}

// The lock the rows read is the window presenter's answer: a sheet locks the content (which still
// takes clicks), the tour blocks it (a click selects nothing), the palette keeps the keys but locks
// nothing; each withdrawn, the lock is off again.
TEST_F(FolderPaneWindow, TheInteractionLockIsThePresentersAnswer)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    QObject* lock = context();
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(lock->property("interactionLocked").toBool());
    WindowPresenter& presenter = WindowPresenter::of(Browser::shared());

    struct Case { const char* name; std::function<void(bool)> present; bool locked; bool blocked; };
    const Case cases[] = {
        {"rename sheet", [&](bool on) { presenter.setRenameTargets(on ? std::optional<QStringList>(QStringList{folder + "/apple.txt"}) : std::nullopt); },
         true, false},
        {"tour", [&](bool on) { presenter.setTourActive(on); }, true, true},
        {"palette", [&](bool on) { presenter.setShowCommandCenter(on); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.present(true);
        EXPECT_TRUE(qmtest::waitUntil([&] {
            return lock->property("interactionLocked").toBool() == c.locked && lock->property("appBlocked").toBool() == c.blocked;
        }, 20s));
        if (c.blocked) {
            // The tour: a click on a row selects nothing.
            Browser::shared().setSelected({});
            click(rowOf("banana.txt"));
            QCoreApplication::processEvents();
            EXPECT_TRUE(Browser::shared().selectedURLs().isEmpty());
        }
        c.present(false);
        EXPECT_TRUE(qmtest::waitUntil([&] {
            return !lock->property("interactionLocked").toBool() && !lock->property("appBlocked").toBool();
        }, 20s));
    }
    EXPECT_TRUE(presenter.queuedIds().isEmpty()) << presenter.queuedIds().join(", ").toStdString();
}

// The action row's Shuffle is the round 30-point icon button: disabled without audio, its symbol in
// the accent ink while on; the kind chips beside it turn on one at a time.
TEST_F(FolderPaneWindow, ShuffleIsARoundIconButtonAndTheKindChipsTurnOnOneAtATime)
{
    ASSERT_NO_FATAL_FAILURE(launch(true));
    QQuickItem* shuffle = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (shuffle = shown("shuffleButton")) && shuffle->isEnabled(); }, 30s));
    EXPECT_EQ(shuffle->width(), 30);
    EXPECT_EQ(shuffle->height(), 30);
    // The chips are made again as the filter changes: each is looked up when read.
    const auto on = [&](const char* chip) {
        QQuickItem* item = shown(chip);
        return item && item->property("active").toBool();
    };
    ASSERT_NE(shown("kindChip_Audio"), nullptr);
    EXPECT_TRUE(on("kindChip_All"));
    click(shown("kindChip_Audio"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return on("kindChip_Audio") && !on("kindChip_All"); }, 10s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return Browser::shared().visibleItems().size() == 1; }, 10s));
    ASSERT_NE(shown("kindChip_Audio"), nullptr);
    click(shown("kindChip_Audio"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return on("kindChip_All") && !on("kindChip_Audio"); }, 10s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return (shuffle = shown("shuffleButton")) != nullptr; }, 10s));

    QQuickItem* symbol = qmtest::findShown(shuffle, QStringLiteral("iconButtonSymbol"));
    ASSERT_NE(symbol, nullptr);
    const auto ink = [&] { return symbol->property("color").value<QColor>().rgb(); };
    EXPECT_EQ(ink(), Theme::shared().textSecond().rgb());
    click(shuffle);
    EXPECT_TRUE(qmtest::waitUntil([&] { return shuffle->property("active").toBool(); }, 10s));
    EXPECT_EQ(ink(), Theme::shared().accentInk().rgb());
    shoot("shuffle-on.png");
    // (On, it started a song of the folder; without a sound device an alert says it cannot play, and
    // may already cover the window: nothing more is clicked.)

    // Without audio, Shuffle is disabled.
    ASSERT_TRUE(QFile::remove(folder + "/tone.wav"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !shuffle->isEnabled(); }, 30s));
}

// A folder long enough to scroll, opened from another: the list opens at its top, the folder header
// whole under the toolbar, though the column header joins the list's header only once the rows are
// listed (the list kept its place and hid the header's top under the toolbar by as much).
TEST_F(FolderPaneWindow, ALongFolderOpensWithItsHeaderWhole)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    const QString longFolder = QFileInfo(qmtest::makeTempDir(QStringLiteral("long"))).canonicalFilePath();
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(qmtest::writeFile(longFolder + QStringLiteral("/note %1.txt").arg(i, 2, 10, QLatin1Char('0')), "x"));
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Browser::shared().navigate(longFolder);
        QQuickItem *list = nullptr, *header = nullptr, *columns = nullptr, *first = nullptr;
        // Laid out: the first row right under the column header.
        ASSERT_TRUE(qmtest::waitUntil([&] {
            list = shown("fileList");
            header = shown("folderHeader");
            columns = shown("columnHeader");
            first = list ? qmtest::findShownRow(list, longFolder + "/note 00.txt") : nullptr;
            return list && header && columns && first
                   && std::abs(first->mapToItem(list, QPointF()).y() - columns->mapToItem(list, QPointF(0, columns->height())).y()) < 0.5;
        }, 30s));
        EXPECT_TRUE(qmtest::waitUntil([&] { return std::abs(header->mapToItem(list, QPointF()).y()) < 0.5; }))
            << "the header's top at " << header->mapToItem(list, QPointF()).y() << " in the list";
        shoot(QStringLiteral("long-folder-%1.png").arg(visit));
        Browser::shared().navigate(folder);
        ASSERT_TRUE(qmtest::waitUntil([&] { return rowOf("cherry.txt") != nullptr; }, 30s));
    }
}
