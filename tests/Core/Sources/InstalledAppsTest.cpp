/*
 * Covers the path from an installer's file name to the installed application it belongs to.
 * normalise() boils names down to a key, the catalogue holds the applications' keys, and match()
 * compares the two and says whether a hit is exact or guessed. read() and readEntry() supply the
 * applications from desktop entries. The first two tests need only strings, while the later ones
 * build real folders, because links, a FIFO and the order of folders matter there.
 */
#include "Core/Sources/InstalledApps.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace qm;

// What survives is the name's letters in lower case, run together. From "Foo-1.2.3-arm64.dmg" the
// extension, the version and the architecture go, leaving "foo". Only known extensions are cut, so
// "Setup.exe" keeps its "exe", and "org.gnome.Nautilus" loses just its dots. A name made of
// nothing but version, architecture or punctuation gives an empty key, which must not match
// anything.
TEST(InstalledApps, NameNormalisation)
{
    struct Case {
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"Foo-1.2.3-arm64.dmg", "foo"},
        {"Visual Studio Code.app", "visualstudiocode"},
        {"x86_64", ""},
        {"Setup.exe", "setupexe"},
        {"Foo Pro 2.dmg", "foopro"},
        {"archive.tar.gz", "archivetar"},         // only the last extension goes
        {"v2.0", ""},
        {"v", "v"},
        {"vlc_3.0.20-1_amd64.deb", "vlc"},
        {"Obsidian-1.5.3.AppImage", "obsidian"},
        {"Kalender (Beta) [x64].zip", "kalenderbeta"},
        {"Café—Notes.pkg", "cafénotes"},          // letters of any script stay, punctuation goes
        {"__--  ", ""},
        {"org.gnome.Nautilus", "orggnomenautilus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InstalledApps::normalise(QString::fromUtf8(c.name)), QString::fromUtf8(c.key));
    }
}

// An application can be reached exactly through its name, its bundle name or the last part of its
// id. Failing that, a longer key may match loosely in either direction: "foopro" begins
// "fooprosuite", and "fooprosuiteplus" begins with it, so both give a guess.
TEST(InstalledApps, MatchesInstallersExactlyOrAsAGuess)
{
    const auto app = [](const char* path, const char* name, std::optional<QString> bundleName = std::nullopt,
                        std::optional<QString> id = std::nullopt) {
        return InstalledApp{QString::fromUtf8(path), QString::fromUtf8(name), bundleName, std::nullopt, id};
    };
    const InstalledAppsCatalog catalog(
        {
            app("/usr/share/applications/zeta.desktop", "zeta", QStringLiteral("Foo")),
            app("/usr/share/applications/alpha.desktop", "alpha", QStringLiteral("Foo")),
            app("/usr/share/applications/org.example.Viewer.desktop", "org.example.Viewer", QStringLiteral("Picture Viewer"),
                QStringLiteral("org.example.Viewer")),
            app("/usr/share/applications/suite.desktop", "suite", QStringLiteral("Fooprosuite")),
        },
        QDateTime::currentDateTime());

    using M = InstalledAppsCatalog::Match;
    struct Case {
        const char* installer;
        // A match carries the application's `name`, here taken from the entry's file, and not its
        // bundle name: "PictureViewer.zip" answers "org.example.Viewer".
        std::optional<M> expected;
    };
    const Case cases[] = {
        {"Foo-2.0.dmg", M{"alpha", Confidence::exact}},        // the path sorting first owns "foo"
        {"viewer_1.4_amd64.deb", M{"org.example.Viewer", Confidence::exact}},   // from the id
        {"PictureViewer.zip", M{"org.example.Viewer", Confidence::exact}},
        {"Foo Pro 2.dmg", M{"suite", Confidence::guessed}},     // "foo" is too short to be loose
        {"fooprosuiteplus.dmg", M{"suite", Confidence::guessed}},
        {"x86_64.dmg", std::nullopt},                            // empty key
        {"Bar.dmg", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installer);
        EXPECT_EQ(catalog.match(QString::fromUtf8(c.installer)), c.expected);
    }
    // Short keys would begin far too many unrelated names, so those of three characters or fewer
    // take part in exact matches only.
    for (const auto& loose : catalog.loose())
        EXPECT_GT(loose.key.size(), 3);
}

TEST(InstalledApps, ReadsDesktopEntriesOfTheApplicationFolders)
{
    const QString user = qmtest::makeTempDir(QStringLiteral("user")) + QStringLiteral("/applications");
    const QString system = qmtest::makeTempDir(QStringLiteral("system")) + QStringLiteral("/applications");
    // ASSERT_TRUE returns from the lambda alone, so after a failed write the test is marked as
    // failed but goes on.
    const auto entry = [](const QString& path, const QByteArray& body) { ASSERT_TRUE(qmtest::writeFile(path, body)); };
    // Three traps in one entry: \s is the format's escape for a space, the name in another
    // language must not win, and the Name of the action group must not replace the one of the main
    // group.
    entry(system + QStringLiteral("/org.example.Editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Text\\sEditor\nName[xx]=Other\nExec=editor %U\n"
          "[Desktop Action New]\nName=New Window\n");
    entry(system + QStringLiteral("/hidden.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\n");
    // Has the same file name as the system entry above; the first folder given to read() takes
    // precedence, so the user's version decides for both.
    entry(user + QStringLiteral("/hidden.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    entry(system + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    entry(system + QStringLiteral("/garbage.desktop"), QByteArray("\x00\x01\x02", 3));
    // The filler alone is as long as the limit, so with the header the file is certain to exceed
    // it.
    entry(system + QStringLiteral("/huge.desktop"),
          "[Desktop Entry]\nName=Huge\n" + QByteArray(int(InstalledApps::maxEntryBytes), '#'));
    // One folder down is still read, and the folder becomes part of the id: kde/konsole.desktop
    // gives "kde-konsole". The next two lie too deep and in a dot folder.
    entry(system + QStringLiteral("/kde/konsole.desktop"), "[Desktop Entry]\nType=Application\nName=Konsole\n");
    entry(system + QStringLiteral("/kde/deeper/nested.desktop"), "[Desktop Entry]\nName=Nested\n");
    entry(system + QStringLiteral("/.cache/skipped.desktop"), "[Desktop Entry]\nName=Skipped\n");
    entry(system + QStringLiteral("/README"), "not an entry");

    const InstalledAppsCatalog catalog = InstalledApps::read({user, system});
    QStringList names;
    for (const InstalledApp& a : catalog.apps())
        names.append(a.name);
    // The user's hidden entry hides the system one; links and deeper folders are left out.
    EXPECT_EQ(names, (QStringList{"garbage", "huge", "konsole", "org.example.Editor"}));

    // The positions used from here on rely on the order just checked: garbage, huge, konsole,
    // org.example.Editor.
    const InstalledApp editor = catalog.apps().last();
    EXPECT_EQ(editor.bundleName, QStringLiteral("Text Editor"));
    EXPECT_EQ(editor.bundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(catalog.apps().at(2).bundleID, QStringLiteral("kde-konsole"));
    // Unreadable or oversized entries still take part through their file name.
    EXPECT_FALSE(catalog.apps().at(0).bundleName);
    EXPECT_FALSE(catalog.apps().at(1).bundleName);
    // "text-editor-2.1.deb" becomes "texteditor", the same key as the bundle name "Text Editor".
    EXPECT_EQ(catalog.match(QStringLiteral("text-editor-2.1.deb")), (InstalledAppsCatalog::Match{"org.example.Editor", Confidence::exact}));
    EXPECT_EQ(catalog.match(QStringLiteral("huge.zip")), (InstalledAppsCatalog::Match{"huge", Confidence::exact}));

    // A folder that does not exist yields an empty catalogue and no error.
    EXPECT_TRUE(InstalledApps::read({qmtest::makeTempDir() + QStringLiteral("/missing")}).apps().isEmpty());
}

// A FIFO among the entries would block the walk (and the icon warm-up) for ever; a link, as the
// system's folders hold, is read through.
TEST(InstalledApps, AFifoEntryIsSkippedAndALinkedOneRead)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("apps"));
    const QString folder = root + QStringLiteral("/applications");
    // The real file lies outside the applications folder, so the link is the only way to it from
    // there.
    ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/real.desktop"), "[Desktop Entry]\nType=Application\nName=Real\n"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real.desktop"), folder + QStringLiteral("/linked.desktop")));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here; a reader
    // that did not check the file type first would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.desktop")).constData(), 0600), 0);

    const auto fifo = InstalledApps::readEntry(folder + QStringLiteral("/fifo.desktop"), QStringLiteral("fifo"));
    // The FIFO still gives an entry, known by its file name alone, because its contents are not
    // read.
    ASSERT_TRUE(fifo);
    EXPECT_FALSE(fifo->bundleName);
    const auto linked = InstalledApps::readEntry(folder + QStringLiteral("/linked.desktop"), QStringLiteral("linked"));
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->bundleName, QStringLiteral("Real"));
}
