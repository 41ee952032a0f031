// The program's own folders as a person's machine may have them, in the window main builds: the new
// files that saves killed in an earlier run left behind go at the next start (nothing else does), and a
// settings folder that cannot be used, or settings that cannot be written, are said once in the window.

#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"
#include "Platform/Paths.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickItem>

#include <sys/stat.h>
#include <sys/time.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

bool ownFoldersExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Gives `path` the times of a file last written an hour ago (a run that is over).
bool ownFoldersAge(const QString& path)
{
    const timeval hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    return ::lutimes(QFile::encodeName(path).constData(), hourAgo) == 0;
}

class OwnFoldersProgram : public qmtest::ProgramWindow {};

} // namespace

TEST_F(OwnFoldersProgram, TheNewFilesOfSavesKilledInAnEarlierRunGoAtTheNextStart)
{
    const QString support = Paths::supportFolder();
    const QString config = Paths::configFolder();
    const QString cache = Paths::cacheFolder();
    for (const QString& folder : {support, config, cache + QStringLiteral("/Thumbnails/ab")})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString outside = qmtest::makeTempDir(QStringLiteral("documents"));
    const QString victim = outside + QStringLiteral("/letter.txt");
    ASSERT_TRUE(qmtest::writeFile(victim, "the user's letter"));

    struct Planted {
        QString path;
        bool goes;
        bool old = true;
    };
    const QList<Planted> planted{
        {support + QStringLiteral("/.file-names.cache.3k2j4h5g6f7d8"), true},
        {support + QStringLiteral("/.storage-index.plist.1z9y8x7w6v5u"), true},
        {config + QStringLiteral("/.defaults.plist.a1b2c3d4e5f6g"), true},
        {cache + QStringLiteral("/Thumbnails/ab/.cd12.png.0p9o8i7u6y5t4"), true},
        // A save of this run (younger than the program), and hidden files that are not new files.
        {support + QStringLiteral("/.collections.json.7h6g5f4d3s2a1"), false, false},
        {support + QStringLiteral("/.notes.plist"), false},
        {support + QStringLiteral("/.short.abc12"), false},
        {config + QStringLiteral("/defaults.plist.q1w2e3r4t5y6u"), false},
    };
    for (const Planted& p : planted) {
        ASSERT_TRUE(qmtest::writeFile(p.path, "partly written"));
        if (p.old) {
            ASSERT_TRUE(ownFoldersAge(p.path));
        }
    }
    // Named as a new file but a link to the user's letter, and a FIFO: neither is one of ours.
    const QString link = support + QStringLiteral("/.last-used.plist.5r4e3w2q1a0s9");
    ASSERT_TRUE(QFile::link(victim, link));
    ASSERT_TRUE(ownFoldersAge(link));
    const QString fifo = cache + QStringLiteral("/.history.plist.m1n2b3v4c5x6z");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(ownFoldersAge(fifo));

    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::drainGlobalPool());
    for (const Planted& p : planted)
        EXPECT_EQ(ownFoldersExists(p.path), !p.goes) << p.path.toStdString();
    EXPECT_TRUE(ownFoldersExists(link));
    EXPECT_TRUE(ownFoldersExists(fifo));
    EXPECT_EQ(qmtest::readFileBytes(victim), "the user's letter");
}

TEST_F(OwnFoldersProgram, ASettingsFolderThatCannotBeUsedIsSaidOnceInTheWindow)
{
    // The settings folder a link to a file of the dotfiles repository, not to a folder.
    const QString config = Paths::configFolder();
    QDir(config).removeRecursively();
    QFile::remove(config);
    const QString dotfiles = qmtest::makeTempDir(QStringLiteral("dotfiles"));
    ASSERT_TRUE(qmtest::writeFile(dotfiles + QStringLiteral("/Quillmoor"), "a file"));
    ASSERT_TRUE(QFile::link(dotfiles + QStringLiteral("/Quillmoor"), config));

    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickItem* label = qmtest::findShown(window->contentItem(), QStringLiteral("paneLabel"));
    ASSERT_NE(label, nullptr) << "no notice shows";
    const QString text = label->property("text").toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Settings cannot be saved."))) << text.toStdString();
    EXPECT_TRUE(text.contains(config)) << text.toStdString();
    // For a look: QM_SHOT_DIR names a folder for the picture.
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR")) {
        ASSERT_TRUE(qmtest::waitUntil([&] { return window->isExposed(); }, 20s));
        window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/main-window-folders-notice.png");
    }
    QQuickItem* dismiss = qmtest::findShown(window->contentItem(), QStringLiteral("paneNoticeDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "clicked");
    EXPECT_EQ(qmtest::findShown(window->contentItem(), QStringLiteral("paneNotice")), nullptr);
    EXPECT_EQ(qmtest::readFileBytes(dotfiles + QStringLiteral("/Quillmoor")), "a file");
    QFile::remove(config);
}

// The settings folder stops taking writes while the program runs (here a file in its place, which
// stops root as well, as a full disk would): a settings change is said once in the window, not again
// for the next change, and the changes are written once the folder takes them again.
TEST_F(OwnFoldersProgram, SettingsThatCannotBeWrittenAreSaidOnceInTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    const QString config = Paths::configFolder();
    ASSERT_TRUE(QDir(config).removeRecursively());
    ASSERT_TRUE(qmtest::writeFile(config, "not a folder"));
    const auto notice = [&]() -> QString {
        QQuickItem* label = qmtest::findShown(window->contentItem(), QStringLiteral("paneNotice"))
                                ? qmtest::findShown(window->contentItem(), QStringLiteral("paneLabel"))
                                : nullptr;
        return label ? label->property("text").toString() : QString();
    };
    AppSettings::shared().setOpenDashboardOnLaunch(true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return notice().startsWith(QStringLiteral("Settings cannot be saved.")); }, 30s))
        << "the window says " << notice().toStdString();
    QQuickItem* dismiss = qmtest::findShown(window->contentItem(), QStringLiteral("paneNoticeDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QMetaObject::invokeMethod(dismiss, "clicked");
    ASSERT_TRUE(notice().isEmpty());

    // The next change fails too, and is not said again.
    AppSettings::shared().setOpenDashboardOnLaunch(false);
    Defaults::shared().flush();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(notice().isEmpty()) << notice().toStdString();

    ASSERT_TRUE(QFile::remove(config));
    ASSERT_TRUE(QDir().mkpath(config));
    AppSettings::shared().setOpenDashboardOnLaunch(true);
    Defaults::shared().flush();
    EXPECT_TRUE(Defaults::shared().writeError().isEmpty());
    EXPECT_TRUE(QFileInfo(config + QStringLiteral("/defaults.plist")).isFile());
}
