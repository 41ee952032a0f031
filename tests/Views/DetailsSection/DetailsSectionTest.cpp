// The Details section over a real browser on a temporary folder: the shown item follows the
// selection and falls back to the one playing, a late family result for an earlier selection is
// dropped, Play hands the right queue to the player, and the view shows the rows offscreen, pins
// its header below 430 points and shows the empty state with nothing to show.
#include "DetailsSection/DetailsModel.h"
#include "Core/Media/PlayerEngine.h"
#include "FakePlayerBackend.h"
#include "Player/PlayerBarModel.h"
#include "Chrome/ChromeSources.h"
#include "Core/Browser/Browser.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace detailstest {

class DetailsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = QFileInfo(qmtest::makeTempDir(QStringLiteral("details"))).canonicalFilePath();
        // The original is the largest video of the family.
        for (const auto& [name, bytes] : {std::pair{"take.mov", 4096}, std::pair{"take_proxy.mov", 1024},
                                          std::pair{"take.srt", 64}, std::pair{"song.mp3", 64}, std::pair{"notes.txt", 64}})
            ASSERT_TRUE(qmtest::writeFile(root + "/" + name, QByteArray(bytes, 'd')));
        browser = std::make_unique<Browser>(root, &BrowserSettings::fromAppSettings, BrowserServices{});
        ASSERT_TRUE(qmtest::waitUntil([&] { return browser->visibleCount() == 5 && !browser->isListing(); }, 10s));
    }
    void TearDown() override
    {
        host.view.reset();
        ChromeSources::setBrowser(nullptr);
        PlayerBarModel::setDefaultEngine(nullptr);
        qmtest::drainGlobalPool();
    }
    FileItem item(const char* name) const
    {
        for (const FileItem& i : browser->items())
            if (i.name == QLatin1String(name))
                return i;
        ADD_FAILURE() << name;
        return {};
    }
    DetailsModel::Sources sources()
    {
        DetailsModel::Sources s;
        s.browser = browser.get();
        s.playing = &engine;
        s.relatives = [](const FileItem& shown, const QList<FileItem>& items, const CancelToken& cancel) {
            return MediaFamilyAnalyzer::relatives(shown, items, cancel);
        };
        return s;
    }
    QQuickItem* showSection(QSize size)
    {
        ChromeSources::setBrowser(browser.get());
        return host.show("DetailsSection {}", size);
    }
    static QList<QQuickItem*> shown(QQuickItem* under, const QString& name) { return qmtest::ViewHost::shown(under, name); }

    QString root;
    std::unique_ptr<Browser> browser;
    PlayerEngine engine{std::make_unique<mediatest::FakePlayerBackend>()};
    qmtest::ViewHost host;
};

} // namespace detailstest

using detailstest::DetailsFixture;

// A is selected and its family search is held back; B is selected and its search lands; when A's
// result finally comes it is dropped: the family shown is B's, never A's.
TEST_F(DetailsFixture, AQuickSelectionChangeDropsTheEarlierFamily)
{
    // The searches run on the pool and may outlive this body (the last one is still running when it
    // ends): what they touch is theirs to share, and leaving, even by a failed assertion, lets A go.
    struct Held {
        QSemaphore releaseA;
        std::atomic<int> searches{0};
    };
    const auto held = std::make_shared<Held>();
    const auto letAGo = qScopeGuard([held] { held->releaseA.release(); });
    DetailsModel::Sources s = sources();
    s.relatives = [held](const FileItem& shown, const QList<FileItem>& items, const CancelToken& cancel) {
        ++held->searches;
        if (shown.name == QLatin1String("notes.txt")) {
            held->releaseA.acquire();
            // What a search that ignored its cancel token would hand back.
            return QList<MediaRelative>{{shown, MediaRole::other}, {shown, MediaRole::other}};
        }
        return MediaFamilyAnalyzer::relatives(shown, items, cancel);
    };
    DetailsModel model(s);
    browser->pick(item("notes.txt"));
    EXPECT_EQ(model.title(), "notes.txt");
    browser->pick(item("take.mov"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return model.familyShown(); }));
    EXPECT_EQ(model.relatives().size(), 3);
    held->releaseA.release();
    ASSERT_TRUE(qmtest::drainGlobalPool());
    QCoreApplication::processEvents();
    EXPECT_EQ(held->searches.load(), 2);
    EXPECT_EQ(model.relatives().size(), 3);
    EXPECT_EQ(model.relatives().first().item.name, "take.mov");
    EXPECT_TRUE(model.familyShown());

    // Picking a relative makes it the selection; its family shows it as the current row.
    model.pickRelative(2);
    EXPECT_EQ(model.title(), "take.srt");
    ASSERT_TRUE(qmtest::waitUntil([&] { return model.familyShown(); }));
    EXPECT_TRUE(model.family().last().toMap().value("current").toBool());
}

// With nothing selected the section shows what the player holds; a selection takes its place and
// clearing it brings the track back. Play hands an audio file the folder's songs and a video itself.
TEST_F(DetailsFixture, FollowsTheSelectionAndFallsBackToTheOnePlaying)
{
    QList<QPair<QString, QStringList>> played;
    DetailsModel::Sources s = sources();
    s.player = [&] {
        return DetailsModel::Player([&](const FileItem& shown, const QList<FileItem>& queue) {
            QStringList names;
            for (const FileItem& q : queue)
                names.append(q.name);
            played.append({shown.name, names});
        });
    };
    DetailsModel model(s);
    EXPECT_FALSE(model.hasItem());
    engine.play(item("song.mp3"), {item("song.mp3")});
    EXPECT_EQ(model.title(), "song.mp3");
    EXPECT_TRUE(model.isAudio());
    EXPECT_TRUE(model.showsPlay());
    browser->pick(item("take.mov"));
    EXPECT_EQ(model.title(), "take.mov");
    EXPECT_FALSE(model.isAudio());
    model.play();
    browser->setSelection(std::nullopt);
    EXPECT_EQ(model.title(), "song.mp3");
    model.play();
    ASSERT_EQ(played.size(), 2);
    EXPECT_EQ(played[0], (QPair<QString, QStringList>{"take.mov", {"take.mov"}}));
    EXPECT_EQ(played[1].first, "song.mp3");
    EXPECT_TRUE(played[1].second.contains("song.mp3"));

    // The engine's own changes show at once: another item, then nothing once it stops.
    engine.play(item("take.mov"), {item("take.mov")});
    EXPECT_EQ(model.title(), "take.mov");
    engine.stop();
    EXPECT_FALSE(model.hasItem());

    // No player yet: no Play button, and pressing it does nothing.
    DetailsModel silent(sources());
    EXPECT_FALSE(silent.showsPlay());
    silent.play();
    EXPECT_EQ(played.size(), 2);

    // The heart follows the favourites.
    browser->pick(item("notes.txt"));
    EXPECT_FALSE(model.isFavorite());
    model.toggleFavorite();
    EXPECT_TRUE(model.isFavorite());
    model.toggleFavorite();
    EXPECT_FALSE(model.isFavorite());
}

// Selecting a file shows its rows; a 420-point section pins the small header; nothing selected
// shows "Select a file", and the section made from QML shows what the views' player engine holds.
TEST_F(DetailsFixture, TheViewShowsRowsPinsItsHeaderWhenShortAndAnEmptyState)
{
    PlayerBarModel::setDefaultEngine(&engine);
    QQuickItem* section = showSection({340, 620});
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(shown(section, "detailsEmpty").size(), 1);
    browser->pick(item("notes.txt"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "detailValue").size() == 7; }));
    QStringList values;
    for (QQuickItem* value : shown(section, "detailValue"))
        values.append(value->property("text").toString());
    EXPECT_EQ(values.first(), "notes.txt");
    EXPECT_EQ(values.last(), root);
    EXPECT_TRUE(shown(section, "detailsPinned").isEmpty());
    EXPECT_EQ(shown(section, "detailsThumb").size(), 1);
    EXPECT_TRUE(shown(section, "tempoCard").isEmpty());
    EXPECT_TRUE(shown(section, "detailsPlay").isEmpty());
    EXPECT_EQ(shown(section, "detailsPreview").size(), 2 - 1);
    const QQuickItem* preview = shown(section, "detailsPreview").first();
    EXPECT_GT(preview->width(), 150);   // alone, it takes the free width

    host.view->setHeight(420);
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "detailsPinned").size() == 1; }));
    EXPECT_TRUE(shown(section, "detailsThumb").isEmpty());
    EXPECT_EQ(shown(section, "detailsTitle").size(), 1);

    browser->pick(item("song.mp3"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return shown(section, "tempoCard").size() == 1; }));
    browser->setSelection(std::nullopt);
    EXPECT_TRUE(qmtest::waitUntil([&] { return shown(section, "detailsEmpty").size() == 1; }));
    engine.play(item("song.mp3"), {item("song.mp3")});
    EXPECT_TRUE(qmtest::waitUntil([&] { return shown(section, "tempoCard").size() == 1; }));
}
