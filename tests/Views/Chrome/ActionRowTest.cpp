// The folder header's action row (Play, Shuffle, the sort menu's button) at the width of a narrow
// pane and of a wide one: every button stays inside the row, on a second line where one is too short.
// Play and Shuffle show only where the folder holds something to play.

#include "ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The rows' browser over a folder of its own, with a player to hand the queue to.
struct ActionRowFolder {
    explicit ActionRowFolder(const QStringList& files)
    {
        const QString dir = qmtest::makeTempDir(QStringLiteral("actions"));
        for (const QString& name : files)
            EXPECT_TRUE(qmtest::writeFile(dir + "/" + name, "x"));
        qm::BrowserSettings settings;
        settings.openDashboardOnLaunch = false;
        browser = std::make_unique<qm::Browser>(dir, [settings] { return settings; });
        browser->listFirstFolder();
        EXPECT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == files.size() && !browser->isLoading(); }));
        qm::ChromeSources::setBrowser(browser.get());
        played = qm::FolderViewServices::shared().play;
        qm::FolderViewServices::shared().play = [](const qm::FileItem&, const QList<qm::FileItem>&) {};
    }
    ~ActionRowFolder()
    {
        qm::FolderViewServices::shared().play = played;
        qm::ChromeSources::setBrowser(nullptr);
    }
    std::unique_ptr<qm::Browser> browser;
    std::function<void(const qm::FileItem&, const QList<qm::FileItem>&)> played;
};

} // namespace

TEST(ActionRow, PlayAndShuffleShowOnlyWhereSomethingPlays)
{
    for (const bool song : {false, true}) {
        SCOPED_TRACE(song ? "a song" : "notes only");
        ActionRowFolder folder(song ? QStringList{"notes.txt", "song.mp3"} : QStringList{"notes.txt"});
        qmtest::ViewHost host;
        ASSERT_NE(host.show("ActionRow { width: 480 }", QSize(480, 120)), nullptr);
        ASSERT_TRUE(qmtest::waitUntil([&] { return host.first(QStringLiteral("sortMenuButton")) != nullptr; }));
        EXPECT_EQ(host.first(QStringLiteral("playButton")) != nullptr, song);
        EXPECT_EQ(host.first(QStringLiteral("shuffleButton")) != nullptr, song);
    }
}

TEST(ActionRow, ButtonsWrapInsideANarrowRow)
{
    const ActionRowFolder folder({"song.mp3"});
    struct Case {
        int width;
        bool oneLine;
    } cases[] = {{150, false}, {480, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        qmtest::ViewHost host;
        QQuickItem* row = host.show("ActionRow { width: " + QByteArray::number(c.width) + " }", QSize(c.width, 120));
        ASSERT_NE(row, nullptr);
        QQuickItem *play = nullptr, *shuffle = nullptr, *sort = nullptr;
        // Laid out once the sort button has its place after the shuffle button or under the others.
        ASSERT_TRUE(qmtest::waitUntil([&] {
            play = host.first(QStringLiteral("playButton"));
            shuffle = host.first(QStringLiteral("shuffleButton"));
            sort = host.first(QStringLiteral("sortMenuButton"));
            return play && shuffle && sort && sort->width() > 0
                   && (sort->x() >= shuffle->x() + shuffle->width() || sort->y() >= play->y() + play->height());
        }));
        for (QQuickItem* button : {play, shuffle, sort}) {
            SCOPED_TRACE(button->objectName().toStdString());
            const QRectF at = button->mapRectToItem(row, QRectF(0, 0, button->width(), button->height()));
            EXPECT_GE(at.left(), 0);
            EXPECT_LE(at.right(), c.width);
        }
        EXPECT_EQ(sort->y() == play->y(), c.oneLine);
        EXPECT_EQ(row->implicitHeight() > play->height(), !c.oneLine);
    }
}
