/*
 * Checks how paths are judged when their drive may be absent, and how stored paths are rewritten
 * after a move. The mount rules get their roots and mount tables as plain values, so the cases do
 * not depend on which drives the test machine has mounted. A missing file counts as gone for good
 * when its volume is mounted, and as possibly coming back when it is not.
 */
#include "StoresFixture.h"

#include "Core/Operations/PathRelocation.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/VanishedPaths.h"

using qm::VanishedPaths;

TEST(VanishedPathsTest, FstabMountPointsAreReadWithTheirEscapes)
{
    // In fstab a space within a field is written as \040. The other lines cover what must be left
    // out: a comment, the root, swap without a mount point, /proc and a line with too few fields.
    // The indented line mixes tabs and spaces and has a trailing slash, which is cut off.
    const QByteArray fstab = "# <file system> <mount point> <type>\n"
                             "UUID=1 / ext4 defaults 0 1\n"
                             "UUID=2 /srv/My\\040Disk ext4 noauto 0 2\n"
                             "UUID=3 none swap sw 0 0\n"
                             "proc /proc proc defaults 0 0\n"
                             "  /dev/sdb1\t/mnt/backup/  vfat  user 0 0\n"
                             "broken-line\n";
    EXPECT_EQ(VanishedPaths::parseFstab(fstab), (QStringList{"/srv/My Disk", "/mnt/backup"}));
}

TEST(VanishedPathsTest, MountRulesTable)
{
    const QString media = qmtest::makeTempDir("media");
    ASSERT_TRUE(QDir().mkpath(media + "/Away"));
    ASSERT_TRUE(QDir().mkpath(media + "/Now"));
    VanishedPaths::Mounts mounts;
    mounts.removableRoots = {media};
    // Known from the static table but absent from the mounted list, which is what makes a path
    // below it count as away.
    mounts.staticMounts = {"/srv/disk"};
    mounts.mounted = {"/", media + "/Now"};
    const struct {
        QString path;
        bool mounted;
    } cases[] = {
        {"/home/someone/file", true},
        {media + "/Away/file", false},       // an empty mount point on the root's own device
        {media + "/Gone/file", false},       // no folder at all
        {media + "/Now/file", true},         // in the mount table now
        {media, true},
        {"/srv/disk/file", false},           // a static mount point that is not mounted
        {"/srv/diskette/file", true},        // component boundary
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(VanishedPaths::volumeIsMounted(c.path, mounts), c.mounted);
    }
    // The file is as missing as before; the mount entry alone turns it from away to gone for good.
    // The file under Away stays undecided because its drive is still absent.
    mounts.mounted.append("/srv/disk");
    EXPECT_TRUE(VanishedPaths::volumeIsMounted("/srv/disk/file", mounts));
    EXPECT_TRUE(VanishedPaths::isGoneForGood("/srv/disk/file", mounts));
    EXPECT_FALSE(VanishedPaths::isGoneForGood(media + "/Away/file", mounts));
}

TEST(VanishedPathsTest, StoresAndRelocationCompareTheSameExactBytes)
{
    ScriptedPrompter prompter;
    qm::CollectionStore store(qmtest::makeTempDir("c"), prompter, {});
    // Both strings display as the same word, but one has a single accented letter and the other a
    // plain e followed by a combining accent. They are different file names, so the collection
    // keeps both, and moving the first must leave the second alone.
    const QString composed = QString::fromUtf8("/m/caf\u00e9");
    const QString decomposed = QString::fromUtf8("/m/cafe\u0301");
    const qm::FileCollection c = store.create("C");
    store.add({composed, decomposed, composed + "/x"}, c.id);
    store.relocate(qm::PathRelocation({{composed, "/n/cafe"}}));
    EXPECT_EQ(store.collection(c.id)->paths, (QStringList{"/n/cafe", decomposed, "/n/cafe/x"}));
    store.drain();
}
