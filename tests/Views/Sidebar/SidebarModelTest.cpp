#include "Views/Sidebar/SidebarModel.h"

#include "Core/Browser/Browser.h"
#include "Core/Browser/DragSession.h"
#include "Core/Browser/DropCollector.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Volumes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

#include <deque>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// Answers each question with the next scripted button (Cancel, 1, when the script is empty).
class ScriptedPrompter : public qm::StorePrompter {
public:
    void ask(const qm::PromptRequest&, std::function<void(const qm::PromptAnswer&)> answer) override
    {
        ++asked;
        int button = 1;
        if (!script.empty()) {
            button = script.front();
            script.pop_front();
        }
        answer(qm::PromptAnswer{button, false, {}});
    }
    std::deque<int> script;
    int asked = 0;
};

// A browser over a sandboxed home, the given mounts as its devices, and a collection store in a
// private folder; the copy-modifier state seen by each addition to a collection is recorded.
class SidebarFixture : public ::testing::Test {
protected:
    void SetUp() override { m_dir = qmtest::makeTempDir(QStringLiteral("sidebar")); }

    void make(QList<qm::Volumes::Mount> mounts = {})
    {
        store = std::make_unique<qm::CollectionStore>(m_dir + "/support", prompter, qm::CollectionStore::Options{});
        qm::BrowserServices services;
        services.watchMounts = false;
        services.places.home = [this] { return m_dir; };
        services.places.mounts = [mounts] { return mounts; };
        services.places.isRemovable = [](const qm::Volumes::Mount&) { return true; };
        services.places.label = [](const qm::Volumes::Mount&) { return QString(); };
        qm::CollectionStore* s = store.get();
        services.collections.paths = [s](const QString& id) -> std::optional<QStringList> {
            if (auto c = s->collection(QUuid(id)))
                return c->paths;
            return std::nullopt;
        };
        services.collections.add = [this, s](const QStringList& paths, const QString& id) {
            copySeen.append(qm::DropCollector::deliveringCopyModifier());
            s->add(paths, QUuid(id));
        };
        qm::BrowserSettings settings;
        settings.openDashboardOnLaunch = false;
        browser = std::make_unique<qm::Browser>(m_dir, [settings] { return settings; }, std::move(services));
        model = std::make_unique<qm::SidebarModel>(*browser, *store, nullptr);
    }
    QString file(const QString& name)
    {
        const QString path = m_dir + '/' + name;
        EXPECT_TRUE(qmtest::writeFile(path, "x"));
        return path;
    }
    QList<QUrl> urls(const QStringList& paths)
    {
        QList<QUrl> list;
        for (const QString& p : paths)
            list.append(QUrl::fromLocalFile(p));
        return list;
    }
    QString id(const qm::FileCollection& c) { return qm::StoreFormat::uuidText(c.id); }

    QString m_dir;
    ScriptedPrompter prompter;
    std::unique_ptr<qm::CollectionStore> store;
    std::unique_ptr<qm::Browser> browser;
    std::unique_ptr<qm::SidebarModel> model;
    QList<std::optional<bool>> copySeen;
};

TEST_F(SidebarFixture, CollectionDropArrivesAfterTheCallInOrderAndSaves)
{
    make();
    const qm::FileCollection c = store->create(QStringLiteral("Trip"));
    const QString a = file("a.txt"), b = file("b.txt"), already = file("c.txt");
    store->add({already}, c.id);
    QSignalSpy delivered(model.get(), &qm::SidebarModel::dropDelivered);

    model->dropOnCollection(id(c), urls({b, already, a, b}) << QUrl("https://example.org/page.html"));
    EXPECT_EQ(delivered.count(), 0) << "delivered from inside the drop handler";
    ASSERT_TRUE(qmtest::waitUntil([&] { return delivered.count() == 1; }));
    EXPECT_EQ(delivered.at(0).at(1).toStringList(), (QStringList{b, already, a, b})) << "the web link is dropped";
    EXPECT_EQ(store->collection(c.id)->paths, (QStringList{already, b, a}));

    // Saved: a second store over the same folder reads the members back.
    store->drain();
    ScriptedPrompter other;
    qm::CollectionStore reread(m_dir + "/support", other, {});
    ASSERT_TRUE(reread.collection(c.id));
    EXPECT_EQ(reread.collection(c.id)->paths, (QStringList{already, b, a}));

    // Outside a delivery nobody sees a copy-modifier state; inside it the drop's own (not held).
    EXPECT_EQ(qm::DropCollector::deliveringCopyModifier(), std::nullopt);
    ASSERT_EQ(copySeen.size(), 1);
    EXPECT_EQ(copySeen.at(0), std::optional<bool>(false));
}

TEST_F(SidebarFixture, OnlyWebLinksDropNothing)
{
    make();
    const qm::FileCollection c = store->create(QStringLiteral("Links"));
    QSignalSpy delivered(model.get(), &qm::SidebarModel::dropDelivered);
    model->dropOnCollection(id(c), {QUrl("https://example.org/"), QUrl("sftp://host/file")});
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(delivered.count(), 0);
    EXPECT_TRUE(store->collection(c.id)->paths.isEmpty());
}

TEST_F(SidebarFixture, OneDraggedFileWidensToTheDraggedSelection)
{
    make();
    const qm::FileCollection c = store->create(QStringLiteral("Set"));
    const QStringList dragged = {file("1.txt"), file("2.txt"), file("3.txt")};
    const QString stranger = file("other.txt");
    QSignalSpy delivered(model.get(), &qm::SidebarModel::dropDelivered);

    qm::DragSession::shared().begin(dragged);
    model->dropOnCollection(id(c), urls({dragged.at(1)}));   // the session ends at once
    ASSERT_TRUE(qmtest::waitUntil([&] { return delivered.count() == 1; }));
    EXPECT_EQ(delivered.at(0).at(1).toStringList(), dragged);

    // A file that is not part of the drag passes through unchanged.
    qm::DragSession::shared().begin(dragged);
    model->dropOnCollection(id(c), urls({stranger}));
    ASSERT_TRUE(qmtest::waitUntil([&] { return delivered.count() == 2; }));
    EXPECT_EQ(delivered.at(1).at(1).toStringList(), QStringList{stranger});
    EXPECT_EQ(store->collection(c.id)->paths, dragged + QStringList{stranger});
}

TEST_F(SidebarFixture, DeletingTheShownCollectionGoesBackToTheFolder)
{
    make();
    const QString folder = browser->location();
    const qm::FileCollection shown = store->create(QStringLiteral("Shown"));
    const qm::FileCollection other = store->create(QStringLiteral("Other"));
    store->add({file("kept.txt")}, shown.id);

    browser->showCollection(id(shown));
    ASSERT_EQ(model->activeCollection(), id(shown));
    prompter.script = {1};   // Cancel: nothing happens
    model->deleteCollection(id(shown));
    EXPECT_TRUE(store->collection(shown.id));
    EXPECT_EQ(model->activeCollection(), id(shown));

    prompter.script = {0};   // Delete
    model->deleteCollection(id(shown));
    EXPECT_FALSE(store->collection(shown.id));
    EXPECT_EQ(model->activeCollection(), QString());
    EXPECT_EQ(browser->location(), folder);
    EXPECT_EQ(prompter.asked, 2);

    // Another (empty) collection goes without a question and leaves the pane alone.
    browser->showFavorites();
    model->deleteCollection(id(other));
    EXPECT_FALSE(store->collection(other.id));
    EXPECT_TRUE(browser->isFavoritesView());
    EXPECT_EQ(prompter.asked, 2);
}

TEST(SidebarModelText, FreeSpaceAndDeviceActivity)
{
    EXPECT_EQ(qm::SidebarModel::freeSpaceText(1'500'000'000, 64'000'000'000), "1.5 GB free of 64 GB");
    EXPECT_EQ(qm::SidebarModel::freeSpaceText(0, 0), QString());
    EXPECT_EQ(qm::SidebarModel::freeSpaceText(10, -1), QString());
    EXPECT_TRUE(qm::SidebarModel::isInside("/media/u/Data", "/media/u/Data"));
    EXPECT_TRUE(qm::SidebarModel::isInside("/media/u/Data/a/b/c", "/media/u/Data"));
    EXPECT_FALSE(qm::SidebarModel::isInside("/media/u/Data2", "/media/u/Data"));
    EXPECT_FALSE(qm::SidebarModel::isInside("/media/u", "/media/u/Data"));
}

TEST_F(SidebarFixture, DeviceOnATmpfsShowsItsFreeSpace)
{
    const QString point = qmtest::makeTempDir(QStringLiteral("tmpfs"));
    if (::mount("quillmoor-test", point.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and a mount namespace that allows it)";
    struct Unmount {
        QString point;
        ~Unmount() { ::umount2(point.toLocal8Bit().constData(), MNT_DETACH); }
    } unmount{point};

    qm::Volumes::Mount m;
    m.mountPoint = point;
    // The place catalog lists tmpfs as a system mount; the row reads the real mount's capacity.
    m.fsType = QStringLiteral("ext4");
    m.source = QStringLiteral("quillmoor-test");
    m.root = QStringLiteral("/");
    make({m});
    ASSERT_EQ(model->devices().size(), 1);
    const auto freeText = [&] { return model->devices().at(0).toMap().value("free").toString(); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return !freeText().isEmpty(); }));
    EXPECT_EQ(freeText(), "8.4 MB free of 8.4 MB");

    // Browsing inside the device makes it the active one.
    QDir(point).mkpath("a/b");
    browser->navigate(point + "/a/b", true);
    EXPECT_EQ(model->activeDeviceId(), model->devices().at(0).toMap().value("id").toString());
}

// A device filled while it stays mounted shows its free space of now: the sidebar reads it again on
// the volume interval (a loop volume filled to 96 % kept the figure read when its row appeared).
TEST_F(SidebarFixture, DeviceFreeSpaceIsReadAgainWhileItStaysMounted)
{
    const QString point = qmtest::makeTempDir(QStringLiteral("tmpfs"));
    if (::mount("quillmoor-test", point.toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root and a mount namespace that allows it)";
    struct Unmount {
        QString point;
        ~Unmount() { ::umount2(point.toLocal8Bit().constData(), MNT_DETACH); }
    } unmount{point};

    qm::Volumes::Mount m;
    m.mountPoint = point;
    m.fsType = QStringLiteral("ext4");
    m.source = QStringLiteral("quillmoor-test");
    m.root = QStringLiteral("/");
    make({m});
    EXPECT_EQ(qm::SidebarModel::spaceInterval, std::chrono::seconds(10));
    model->setSpaceInterval(std::chrono::milliseconds(20));
    ASSERT_EQ(model->devices().size(), 1);
    const auto freeText = [&] { return model->devices().at(0).toMap().value("free").toString(); };
    ASSERT_TRUE(qmtest::waitUntil([&] { return !freeText().isEmpty(); }));
    EXPECT_EQ(freeText(), "8.4 MB free of 8.4 MB");

    // Filled while mounted, and emptied again: the row follows both.
    ASSERT_TRUE(qmtest::writeFile(point + "/fill.bin", QByteArray(6 * 1024 * 1024, 'f')));
    EXPECT_TRUE(qmtest::waitUntil([&] { return freeText() == "2.1 MB free of 8.4 MB"; })) << freeText().toStdString();
    ASSERT_TRUE(QFile::remove(point + "/fill.bin"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return freeText() == "8.4 MB free of 8.4 MB"; })) << freeText().toStdString();
}

TEST_F(SidebarFixture, FailingEjectShowsTheAlertText)
{
    qm::Volumes::Mount m;
    m.mountPoint = m_dir + "/Stick";
    m.fsType = QStringLiteral("vfat");
    QDir().mkpath(m.mountPoint);
    make({m});
    ASSERT_EQ(model->devices().size(), 1);
    QSignalSpy failed(model.get(), &qm::SidebarModel::ejectFailed);
    // A folder that is no mount: UDisks (or its absence) refuses it.
    model->eject(model->devices().at(0).toMap().value("id").toString());
    ASSERT_TRUE(qmtest::waitUntil([&] { return failed.count() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromUtf8("Could not eject \u201CStick\u201D"));
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
}

} // namespace

// The sidebar shows the picture the store decoded and never hands the view a file address into the
// program's own folders (a FIFO there would hang the view's loader and the quit); a cover that
// cannot be decoded is asked for once, not in a loop.
TEST_F(SidebarFixture, CollectionCoversArePicturesNeverFileAddresses)
{
    make();
    const qm::FileCollection pictured = store->create("Pictured");
    const qm::FileCollection piped = store->create("Piped");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString source = m_dir + "/cover.png";
    ASSERT_TRUE(image.save(source, "PNG"));
    for (const qm::FileCollection& c : {pictured, piped}) {
        std::optional<bool> stored;
        store->setCover(c.id, source, [&](bool ok) { stored = ok; });
        ASSERT_TRUE(qmtest::waitUntil([&] { return stored.has_value(); }));
        ASSERT_TRUE(*stored);
    }
    store->drain();
    const QString fifo = store->coverPath(piped.id);
    ASSERT_TRUE(QFile::remove(fifo));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // A fresh store and sidebar, as at a start.
    model.reset();
    browser.reset();
    make();
    int ready = 0;
    QObject::connect(store.get(), &qm::CollectionStore::coverReady, [&] { ++ready; });
    const auto row = [&](const qm::FileCollection& c) {
        for (const QVariant& v : model->collections())
            if (v.toMap().value("id").toString() == id(c))
                return v.toMap();
        return QVariantMap();
    };
    ASSERT_TRUE(qmtest::waitUntil([&] { return row(pictured).value("hasPicture").toBool(); }));
    EXPECT_EQ(row(pictured).value("cover").value<QImage>().size(), QSize(40, 30));
    EXPECT_EQ(model->coverPicture(id(pictured)).size(), QSize(40, 30));   // what the row shows
    ASSERT_TRUE(qmtest::waitUntil([&] { return ready == 2; }));
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(ready, 2);   // the failed decode is not started again
    EXPECT_TRUE(row(piped).value("hasCover").toBool());
    EXPECT_FALSE(row(piped).value("hasPicture").toBool());
    EXPECT_TRUE(model->coverPicture(id(piped)).isNull());
    for (const QVariant& v : model->collections())
        for (const QVariant& value : v.toMap())
            EXPECT_NE(value.typeId(), QMetaType::QUrl);
    QFile::remove(fifo);
}
