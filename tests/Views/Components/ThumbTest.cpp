#include "ComponentFakes.h"
#include "support/TestSupport.h"

#include "Core/Settings/AppSettings.h"
#include "Views/Components/Thumb.h"

#include <gtest/gtest.h>

#include <QQuickWindow>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ThumbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<qmtest::FakeThumbs>();
        ThumbSource::setShared(fake);
        AppSettings::shared().setGeneratePreviews(true);
        window.resize(200, 200);
    }
    void TearDown() override { ThumbSource::setShared(nullptr); }

    static FileItem file(const QString& name, bool folder = false)
    {
        FileItem item;
        item.path = QStringLiteral("/data/") + name;
        item.name = name;
        item.isDirectory = folder;
        item.kind = folder ? FileKind::folder : FileKind::image;
        item.size = 1234;
        item.modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        return item;
    }

    // A thumb shown in the window: it appears and starts its load.
    std::unique_ptr<Thumb> shown(const FileItem& item, qreal side = 40)
    {
        auto thumb = std::make_unique<Thumb>();
        thumb->setPatience(20ms);
        thumb->setSide(side);
        thumb->setItem(item);
        thumb->setParentItem(window.contentItem());
        return thumb;
    }

    std::shared_ptr<qmtest::FakeThumbs> fake;
    QQuickWindow window;
};

} // namespace

TEST_F(ThumbTest, UpgradesFromIconToRememberedPreview)
{
    auto thumb = shown(file(QStringLiteral("a.png")));
    ASSERT_TRUE(thumb->artwork());
    EXPECT_TRUE(thumb->artwork()->isIcon);
    ASSERT_EQ(fake->remembers.size(), 1u);
    fake->remembers[0].answer(qmtest::FakeThumbs::picture(Qt::red, false));
    EXPECT_TRUE(thumb->showsPreview());
    EXPECT_FALSE(thumb->awaitsRender()); // a remembered preview is never rendered again
    EXPECT_TRUE(fake->renders.empty());
}

TEST_F(ThumbTest, RendersOnlyAfterPatienceAndKeepsTheIconWhenRenderingFails)
{
    auto thumb = shown(file(QStringLiteral("b.png")));
    fake->remembers.at(0).answer(std::nullopt);
    EXPECT_TRUE(fake->renders.empty());
    EXPECT_TRUE(thumb->awaitsRender());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !fake->renders.empty(); }));
    fake->renders[0].answer(std::nullopt);
    ASSERT_TRUE(thumb->artwork());
    EXPECT_TRUE(thumb->artwork()->isIcon);
    EXPECT_FALSE(thumb->awaitsRender()); // no retry while the key is unchanged
    EXPECT_EQ(fake->renders.size(), 1u);
}

TEST_F(ThumbTest, FoldersAndSwitchedOffPreviewsNeverAskForOne)
{
    auto folder = shown(file(QStringLiteral("Music"), true));
    AppSettings::shared().setGeneratePreviews(false);
    auto image = shown(file(QStringLiteral("c.png")));
    EXPECT_FALSE(folder->awaitsRender());
    EXPECT_FALSE(image->awaitsRender());
    EXPECT_EQ(fake->rememberedCalls, 0);
    EXPECT_TRUE(fake->renders.empty());
    EXPECT_TRUE(folder->artwork() && folder->artwork()->isIcon);
    EXPECT_TRUE(image->artwork() && image->artwork()->isIcon);
    // A preview already in memory under the key still shows with previews off.
    const FileItem seen = file(QStringLiteral("seen.png"));
    fake->memory[qmtest::FakeThumbs::slot(ThumbKey::make(seen, 40))] = qmtest::FakeThumbs::picture(Qt::blue, false);
    EXPECT_TRUE(shown(seen)->showsPreview());
}

TEST_F(ThumbTest, GoneBeforeItsPatienceAsksForNoRender)
{
    {
        auto thumb = shown(file(QStringLiteral("d.png")));
        fake->remembers.at(0).answer(std::nullopt);
    } // destroyed at once, as a row scrolled past
    {
        auto hidden = shown(file(QStringLiteral("e.png")));
        fake->remembers.at(1).answer(std::nullopt);
        ASSERT_TRUE(hidden->awaitsRender());
        hidden->setParentItem(nullptr); // left the window
        EXPECT_FALSE(hidden->awaitsRender());
    }
    EXPECT_TRUE(fake->renders.empty());
}

TEST_F(ThumbTest, KeyAndSideRoundingAndAChangedFileShowsTheIconAtOnce)
{
    FileItem item = file(QStringLiteral("f.png"));
    auto thumb = shown(item, 27.5);
    EXPECT_EQ(thumb->key().side, 27);
    EXPECT_EQ(thumb->key(), ThumbKey::make(item, 27));
    fake->remembers.at(0).answer(qmtest::FakeThumbs::picture(Qt::red, false));
    ASSERT_TRUE(thumb->showsPreview());

    // The file changed on disk: the old preview is gone at once, the icon shows, a new load starts.
    item.modified = item.modified.addSecs(5);
    thumb->setItem(item);
    ASSERT_TRUE(thumb->artwork());
    EXPECT_TRUE(thumb->artwork()->isIcon);
    ASSERT_EQ(fake->remembers.size(), 2u);
    // A late answer for the old key is dropped.
    fake->remembers[1].answer(qmtest::FakeThumbs::picture(Qt::green, false));
    EXPECT_TRUE(thumb->showsPreview());
    EXPECT_EQ(thumb->artwork()->image.pixelColor(0, 0), QColor(Qt::green));
}

TEST_F(ThumbTest, AMemoryHitAsksForNothing)
{
    FileItem item = file(QStringLiteral("g.png"));
    fake->memory[qmtest::FakeThumbs::slot(ThumbKey::make(item, 40))] = qmtest::FakeThumbs::picture(Qt::red, false);
    auto thumb = shown(item);
    EXPECT_FALSE(thumb->awaitsRender());
    EXPECT_EQ(fake->iconCalls, 0);
    EXPECT_EQ(fake->rememberedCalls, 0);
    EXPECT_TRUE(thumb->showsPreview());
}

TEST_F(ThumbTest, AKindArrivingAfterThePathStillAsksForAPreview)
{
    // A delegate may set the path while the kind is still the default one, which has no preview.
    FileItem item = file(QStringLiteral("late.png"));
    item.kind = FileKind::other;
    auto thumb = shown(item);
    EXPECT_EQ(fake->rememberedCalls, 0);
    thumb->setKind(int(FileKind::image));
    EXPECT_EQ(fake->rememberedCalls, 1);
}

// A cell reused by a scroll hands its picture the new record a field at a time: the picture follows
// once, at the frame that shows it (and once more as the new item's icon arrives), and shows the new
// item; its load is asked for once.
TEST_F(ThumbTest, ARecordSetAFieldAtATimeChangesThePictureOnceInTheFrame)
{
    window.show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window.isExposed(); }));
    const FileItem before = file(QStringLiteral("before.png"));
    FileItem after = file(QStringLiteral("after.png"));
    after.size = 99;
    after.modified = before.modified.addSecs(60);
    auto thumb = shown(before);
    window.grabWindow();
    const int loads = fake->iconCalls;
    int changes = 0;
    QObject::connect(thumb.get(), &Thumb::pictureChanged, thumb.get(), [&] { ++changes; });

    thumb->setPath(after.path);
    thumb->setModified(after.modified);
    thumb->setFileSize(after.size);
    window.grabWindow();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fake->iconCalls - loads, 1);
    EXPECT_EQ(thumb->key(), ThumbKey::make(after, 40));
    ASSERT_TRUE(thumb->artwork());
    EXPECT_TRUE(thumb->artwork()->isIcon);
}
