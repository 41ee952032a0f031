// The library, the devices and the favourites.
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include "Core/Browser/PlaceCatalog.h"
#include "Core/Operations/OperationBroadcasts.h"
#include "Core/Operations/PathRelocation.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace browsertest;
using qm::Browser;
using qm::Place;
using qm::PlaceCatalog;

namespace {

// The path serves as both id and url, and the id is what orders are matched on. The name is the
// last path part, so "/" gets an empty one.
Place place(const QString& id, bool pinned = false)
{
    Place p;
    p.id = id;
    p.url = id;
    p.name = QFileInfo(id).fileName();
    p.isPinned = pinned;
    return p;
}

// Reduces places to their ids, so a whole order can be compared at once and a failure prints
// readable paths.
QStringList ids(const QList<Place>& places)
{
    QStringList list;
    for (const Place& p : places)
        list.append(p.id);
    return list;
}

// Only the given mounts exist; none of them is removable unless named.
qm::BrowserServices servicesWith(QList<qm::Volumes::Mount> mounts, QStringList removable = {})
{
    qm::BrowserServices services;
    // The mount list is fixed for the life of the browser, so there is nothing to watch, and the
    // machine's real mounts cannot alter the result.
    services.watchMounts = false;
    // The lists are captured by value because the browser calls these functions after servicesWith
    // has returned.
    services.places.mounts = [mounts] { return mounts; };
    services.places.isRemovable = [removable](const qm::Volumes::Mount& m) { return removable.contains(m.mountPoint); };
    services.places.label = [](const qm::Volumes::Mount&) { return QString(); };
    return services;
}

// Every mount gets the same source text, so the minor number and the mount point are what set two
// of them apart; callers pass a new minor for each further disk.
qm::Volumes::Mount mount(const QString& point, const QString& fs = QStringLiteral("ext4"), int minor = 1)
{
    qm::Volumes::Mount m;
    m.major = 8;
    m.minor = minor;
    m.root = QStringLiteral("/");
    m.mountPoint = point;
    m.fsType = fs;
    m.source = QStringLiteral("/dev/sdx");
    return m;
}

} // namespace

TEST(Places, ApplyOrderAndReorder)
{
    // The order a catalogue has before anything is stored, with pinned folders last. Both tables
    // below start from these five places.
    const QList<Place> natural = {place("/home/u"), place("/home/u/Documents"), place("/"), place("/pins/a", true),
                                  place("/pins/b", true)};
    struct OrderCase {
        const char* name;
        QStringList order;
        QStringList expected;
    };
    // Places named in the stored order come first, in that order, and the rest follow in their
    // natural order. With "/pins/b" and "/" stored, the home folder, Documents and "/pins/a" come
    // after them unchanged.
    const QList<OrderCase> orders = {
        {"no stored order keeps the natural order", {}, ids(natural)},
        {"stored order first", {"/pins/b", "/"}, {"/pins/b", "/", "/home/u", "/home/u/Documents", "/pins/a"}},
        {"names of places that are gone are ignored", {"/gone", "/pins/a", "/also-gone"},
         {"/pins/a", "/home/u", "/home/u/Documents", "/", "/pins/b"}},
    };
    for (const OrderCase& c : orders) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(PlaceCatalog::applyOrder(natural, c.order)), c.expected);
    }

    struct MoveCase {
        const char* name;
        int from;
        int to;
        std::optional<QStringList> expected;
    };
    // The target is the index the place has after the move, limited to the list. From 2 to 9 ends
    // at index 4, and -4 becomes 0; moving 0 to 1 swaps the first two. An empty result means
    // nothing changed, so the caller has nothing to store.
    const QList<MoveCase> moves = {
        {"past the end appends", 2, 9, QStringList{"/home/u", "/home/u/Documents", "/pins/a", "/pins/b", "/"}},
        {"from out of range changes nothing", 5, 0, std::nullopt},
        {"from equal to to changes nothing", 1, 1, std::nullopt},
        {"negative from changes nothing", -1, 0, std::nullopt},
        {"a negative target goes to the front", 3, -4, QStringList{"/pins/a", "/home/u", "/home/u/Documents", "/", "/pins/b"}},
        {"down by one", 0, 1, QStringList{"/home/u/Documents", "/home/u", "/", "/pins/a", "/pins/b"}},
    };
    for (const MoveCase& c : moves) {
        SCOPED_TRACE(c.name);
        const auto moved = PlaceCatalog::reordered(natural, c.from, c.to);
        // Compares whether there is a result before looking into it, so that an unexpected empty
        // result fails the check without being dereferenced.
        EXPECT_EQ(moved.has_value(), c.expected.has_value());
        if (moved && c.expected) {
            EXPECT_EQ(ids(*moved), *c.expected);
        }
    }
}

TEST(Places, LibraryPinsAndReorderAreStored)
{
    const QString home = QDir::homePath();
    // Only XDG folders that exist are listed, so the test creates the two it expects.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/Music"));
    const QString project = qmtest::makeTempDir(QStringLiteral("project"));
    TestSettings settings;
    // One mount for each rule: "/" and /mnt/data are internal volumes, /mnt/usb is removable,
    // /mnt/share is a network file system, and /boot must appear in neither list.
    Browser browser(home, settings.source(),
                    servicesWith({mount("/"), mount("/mnt/data", "ext4", 2), mount("/mnt/usb", "vfat", 3),
                                  mount("/boot", "ext4", 4), mount("/mnt/share", "nfs4", 0)},
                                 {"/mnt/usb"}));
    settle(browser);
    // Home, the XDG folders that exist (Documents before Music), the internal volumes.
    QStringList expected = {home, home + QStringLiteral("/Documents"), home + QStringLiteral("/Music"), "/", "/mnt/data"};
    EXPECT_EQ(ids(browser.library()), expected);
    EXPECT_EQ(browser.library().first().symbol, QStringLiteral("house.fill"));
    EXPECT_EQ(browser.library()[1].symbol, QStringLiteral("doc.text.fill"));
    // A network share is listed with the devices although isRemovable says no for it: its file
    // system type is enough.
    EXPECT_EQ(ids(browser.devices()), (QStringList{"/mnt/usb", "/mnt/share"}));
    EXPECT_EQ(browser.devices()[0].symbol, QStringLiteral("externaldrive.fill"));
    EXPECT_EQ(browser.devices()[1].symbol, QStringLiteral("network"));

    // Pinning a place the library has only opens it.
    int libraryChanges = 0;
    QObject::connect(&browser, &Browser::libraryChanged, [&] { ++libraryChanges; });
    browser.pinFolder(home + QStringLiteral("/Documents"));
    EXPECT_EQ(libraryChanges, 0);
    EXPECT_EQ(browser.location(), home + QStringLiteral("/Documents"));
    // Opening an existing place must not freeze the order. Once an order is stored it covers the
    // whole library, as the pin below shows.
    EXPECT_FALSE(qm::Defaults::shared().stringListValue(Browser::orderDefaultsKey).has_value()) << "nothing stored";

    // A new pin goes to the end of the library and is opened at once. Both the pin list and the
    // full order of six places are written to the defaults.
    browser.pinFolder(project);
    expected.append(project);
    EXPECT_EQ(ids(browser.library()), expected);
    EXPECT_EQ(browser.library().last().symbol, QStringLiteral("pin.fill"));
    EXPECT_EQ(browser.location(), project);
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::pinnedDefaultsKey), QStringList{project});
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::orderDefaultsKey), expected);

    // Moves the project from the last index, 5, to the front, so index 1 then holds the home
    // folder. That place is not pinned, and removePinned must leave both the library and the
    // stored order alone.
    browser.reorder(5, 0);
    browser.removePinned(browser.library()[1]);   // Documents is no pin: nothing happens
    expected.move(5, 0);
    EXPECT_EQ(ids(browser.library()), expected);
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::orderDefaultsKey), expected);

    // A new window keeps that order.
    Browser again(home, settings.source(), servicesWith({mount("/"), mount("/mnt/data", "ext4", 2)}));
    settle(again);
    EXPECT_EQ(ids(again.library()), expected);

    // The project is first after the reorder, so this removes a real pin. The stored pin list
    // becomes an empty list, not a missing value.
    again.removePinned(again.library().first());
    expected.removeFirst();
    EXPECT_EQ(ids(again.library()), expected);
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::pinnedDefaultsKey), QStringList{});
    // The defaults are shared by the tests of this process, so the order is emptied to keep it
    // from rearranging the library in later ones.
    qm::Defaults::shared().setValue(Browser::orderDefaultsKey, QStringList());
}

TEST(Places, FavouritesArePrunedButUnreadableAndUnmountedStay)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("favs"));
    const QString kept = dir + QStringLiteral("/kept.txt");
    const QString gone = dir + QStringLiteral("/gone.txt");
    qmtest::writeFile(kept, "k");
    qmtest::writeFile(gone, "g");
    // A path whose folder is a loop of links cannot be examined (ELOOP): it stays.
    QFile::link(dir + QStringLiteral("/loop"), dir + QStringLiteral("/loop"));
    const QString unreadable = dir + QStringLiteral("/loop/x.txt");
    // Nothing is mounted at this place, so a missing file says nothing about whether it still
    // exists on its disk. Such a favourite has to stay.
    const QString unmounted = QStringLiteral("/mnt/QuillmoorTestDiskNotMounted/song.mp3");

    TestSettings settings;
    Browser browser(dir, settings.source(), servicesWith({mount("/")}));
    settle(browser);
    // Toggling adds a path without looking for the file: the last one does not exist here and is
    // accepted all the same.
    for (const QString& path : {kept, gone, unreadable, unmounted})
        browser.toggleFavorite(path);
    EXPECT_TRUE(browser.isFavorite(gone));
    // Deleted behind the browser's back. The favourite is dropped when the view lists the
    // favourites, not at this moment.
    QFile::remove(gone);

    browser.showFavorites();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading(); }));
    EXPECT_EQ(browser.favorites(), (QStringList{kept, unreadable, unmounted}));
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::favoritesKey), browser.favorites());
    // The two paths that cannot be reached stay in the favourites but get no row, so the list and
    // the view differ in length: three against one.
    EXPECT_EQ(names(browser.items()), QStringList{QStringLiteral("kept.txt")});

    // Toggling removes, toggling again appends at the end; the view lists again.
    browser.toggleFavorite(kept);
    // Waits for the empty list as well, because a browser that is not loading could still be
    // showing the earlier listing with kept.txt.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading() && browser.items().isEmpty(); }));
    browser.toggleFavorite(kept);
    EXPECT_EQ(browser.favorites().last(), kept);
    // A copy: each toggle replaces the list the browser hands out.
    const QStringList stored = browser.favorites();
    // Everything in the copy is a favourite at this point, so one toggle each empties the list
    // kept in the shared defaults for the tests that follow.
    for (const QString& path : stored)
        browser.toggleFavorite(path);
}

TEST(Places, RelocationRewritesFavouritesAndPinnedFolders)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("reloc"));
    QDir().mkpath(root + QStringLiteral("/old/inner"));
    QDir().mkpath(root + QStringLiteral("/other"));
    TestSettings settings;
    Browser browser(root, settings.source(), servicesWith({mount("/")}));
    settle(browser);
    // Covers three cases: the moved folder itself, a path deep inside it, and a neighbour that
    // must not change. The pin lies inside the moved folder as well.
    browser.toggleFavorite(root + QStringLiteral("/old"));
    browser.toggleFavorite(root + QStringLiteral("/old/inner/file.txt"));
    browser.toggleFavorite(root + QStringLiteral("/other"));
    browser.pinFolder(root + QStringLiteral("/old/inner"));

    // The folder moves; the queue applies the relocation and posts it.
    QDir().rename(root + QStringLiteral("/old"), root + QStringLiteral("/new"));
    // Only the leading part of a path is replaced: /old/inner/file.txt becomes
    // /new/inner/file.txt. The checks follow without a wait, so the browser must have handled the
    // notification by the time apply returns.
    qm::PathRelocation::apply({qm::PathMove{root + QStringLiteral("/old"), root + QStringLiteral("/new")}});
    EXPECT_EQ(browser.favorites(), (QStringList{root + QStringLiteral("/new"), root + QStringLiteral("/new/inner/file.txt"),
                                                root + QStringLiteral("/other")}));
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::favoritesKey), browser.favorites());
    EXPECT_EQ(browser.library().last().id, root + QStringLiteral("/new/inner"));
    EXPECT_EQ(qm::Defaults::shared().stringListValue(Browser::pinnedDefaultsKey), QStringList{root + QStringLiteral("/new/inner")});

    // A relocation that touches nothing of ours stores nothing; a notification without one is ignored.
    int favourites = 0;
    // Connected after the real move, so the count covers just the two notifications that must have
    // no effect.
    QObject::connect(&browser, &Browser::favoritesChanged, [&] { ++favourites; });
    qm::PathRelocation::apply({qm::PathMove{root + QStringLiteral("/elsewhere"), root + QStringLiteral("/x")}});
    qm::NotificationCenter::shared().post(qm::OperationBroadcasts::pathsRelocated());
    EXPECT_EQ(favourites, 0);
    browser.removePinned(browser.library().last());
    // A copy: each toggle replaces the list the browser hands out.
    const QStringList stored = browser.favorites();
    for (const QString& path : stored)
        browser.toggleFavorite(path);
}

// Mounted disc images (ISO 9660 or UDF on a loop device) and discs are devices with an eject button;
// other loop mounts (a snap's squashfs) and plain ISO-less pseudo file systems are not.
TEST(Places, MountedDiscImagesAreDevices)
{
    // Starts from an ordinary mount and replaces the device number and source, so minor 3 becomes
    // /dev/loop3. The major number 7 is what isRemovable tests below.
    const auto loop = [](const QString& point, const QString& fs, int minor) {
        qm::Volumes::Mount m = mount(point, fs, minor);
        m.major = 7;
        m.source = QStringLiteral("/dev/loop%1").arg(minor);
        return m;
    };
    PlaceCatalog::Sources sources;
    sources.mounts = [&] {
        // The squashfs mount is on a loop device and reported as removable just like the images,
        // so its file system type alone must keep it out. The DVD is the opposite case, a disc
        // that is not on a loop device.
        return QList<qm::Volumes::Mount>{mount("/"), loop("/media/ann/UBUNTU", "iso9660", 3),
                                         loop("/media/ann/unnamed", "udf", 4), loop("/snap/core/17", "squashfs", 5),
                                         mount("/media/ann/DVD", "iso9660", 9)};
    };
    sources.isRemovable = [](const qm::Volumes::Mount& m) { return m.major == 7 || m.mountPoint.endsWith("DVD"); };
    // Only the mount with minor 4 has no label, and only it has a backing file. Its name must
    // therefore come from the last part of that file's path, while the others use their label.
    sources.label = [](const qm::Volumes::Mount& m) {
        return m.minor == 4 ? QString() : QFileInfo(m.mountPoint).fileName();
    };
    sources.backingFile = [](const qm::Volumes::Mount& m) {
        return m.minor == 4 ? QStringLiteral("/home/ann/Downloads/backup disc.img") : QString();
    };
    const QList<Place> devices = PlaceCatalog::externalVolumes(sources);
    EXPECT_EQ(ids(devices), (QStringList{"/media/ann/UBUNTU", "/media/ann/unnamed", "/media/ann/DVD"}));
    ASSERT_EQ(devices.size(), 3);
    EXPECT_EQ(devices[0].name, "UBUNTU");
    EXPECT_EQ(devices[1].name, "backup disc.img");   // no label: the image file's name
    for (const Place& device : devices) {
        SCOPED_TRACE(device.id.toStdString());
        EXPECT_TRUE(device.isVolume);
        EXPECT_EQ(device.symbol, "opticaldisc");
    }
    EXPECT_TRUE(PlaceCatalog::systemVolumes(sources).size() == 1);   // the root only
}

TEST(Places, ADeviceAppearsAndLeaves)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a disk image needs root";
    const QString dir = qmtest::makeTempDir(QStringLiteral("device"));
    const QString image = dir + QStringLiteral("/disk.img");
    const QString point = dir + QStringLiteral("/Disk");
    QDir().mkpath(point);
    {
        // The file must be closed before mkfs opens it, which the end of this block does. 8 << 20
        // gives 8 MiB, set by resize without writing any data.
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(8 << 20);
    }
    // execute returns the exit code, or a negative number when the program cannot be started, so a
    // missing tool also leads to the skip.
    if (QProcess::execute(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("QMTEST"), image}) != 0)
        GTEST_SKIP() << "mkfs.ext4 is not available";
    TestSettings settings;
    // Not built with servicesWith: a real mount has to be seen coming and going, so the mount list
    // is not replaced and watching is not turned off.
    qm::BrowserServices services;
    services.places.label = [](const qm::Volumes::Mount& m) { return qm::Volumes::label(m.major, m.minor); };
    Browser browser(dir, settings.source(), services);
    settle(browser);
    ASSERT_FALSE(ids(browser.devices()).contains(point));

    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, point}) != 0)
        GTEST_SKIP() << "this run may not mount a loop device";
    // The mounted image is a device (a disk image can be ejected).
    const bool appeared = qmtest::waitUntil([&] { return ids(browser.devices()).contains(point); }, std::chrono::seconds(40));
    // A failed ASSERT leaves the test at once, so the image is unmounted before it; otherwise the
    // mount would outlive the test.
    if (!appeared)
        QProcess::execute(QStringLiteral("umount"), {point});
    ASSERT_TRUE(appeared);
    browser.navigate(point);
    EXPECT_EQ(browser.location(), point);

    // Its capacity is read off the main thread.
    int space = 0;
    QObject::connect(&browser, &Browser::deviceSpaceChanged, [&] { ++space; });
    // Returns before the numbers are known. The signal announces them, so space(point) is read
    // only after the wait.
    browser.readSpace(point);
    ASSERT_TRUE(qmtest::waitUntil([&] { return space == 1; }));
    ASSERT_TRUE(browser.space(point).has_value());
    EXPECT_GT(browser.space(point)->total, 0);

    // A folder just listed may keep the file system busy for a moment.
    const bool unmounted = qmtest::waitUntil([&] { return ::umount(QFile::encodeName(point).constData()) == 0; },
                                             std::chrono::seconds(20));
    // MNT_DETACH takes the mount out of the tree even while it is busy, so a failing test does not
    // leave it behind.
    if (!unmounted)
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
    ASSERT_TRUE(unmounted) << std::strerror(errno);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !ids(browser.devices()).contains(point); }, std::chrono::seconds(40)));
    EXPECT_EQ(browser.location(), QDir::homePath()) << "the shown volume went: the window goes home";
    QProcess::execute(QStringLiteral("losetup"), {QStringLiteral("-D")});
}

TEST(Places, AFailedEjectSaysSo)
{
    TestSettings settings;
    qm::BrowserServices services = servicesWith({mount("/")});
    // Stands in for the real eject and always fails, so the message can be checked without any
    // device.
    services.eject = [](const QString&) { return qm::VolumeEject::Outcome{false, QStringLiteral("Device is busy")}; };
    Browser browser(QDir::homePath(), settings.source(), services);
    settle(browser);
    QList<QStringList> failed;
    QObject::connect(&browser, &Browser::ejectFailed,
                     [&](const QString& message, const QString& detail) { failed.append({message, detail}); });
    Place usb = place(QStringLiteral("/media/u/USB STICK"));
    usb.name = QStringLiteral("USB STICK");
    browser.eject(usb);
    // The outcome arrives after eject has returned, so the signal is waited for. The place's name
    // goes into the message, and the reason is passed on unchanged as the detail.
    ASSERT_TRUE(qmtest::waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(failed[0][0], QStringLiteral("Could not eject \u201CUSB STICK\u201D"));
    EXPECT_EQ(failed[0][1], QStringLiteral("Device is busy"));

    // The real eject of something that is not mounted fails with a reason, never silently.
    const qm::VolumeEject::Outcome real = qm::VolumeEject::eject(QStringLiteral("/mnt/QuillmoorNotMounted"));
    EXPECT_FALSE(real.ok);
    EXPECT_FALSE(real.error.isEmpty());
}
