// The folder header in the program's window as main wires it: the folder's covers and the colours
// the pane takes from them, a collection's own cover in the header, and the repository chip of a git
// working copy.

#include "Core/Browser/Browser.h"
#include "Core/Covers/CoverAccent.h"
#include "Core/Covers/CoverPicker.h"
#include "Core/Stores/CollectionStore.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>

#include <cmath>

using namespace std::chrono_literals;

namespace {

class FolderHeaderWindow : public qmtest::ProgramWindow {
protected:
    QQuickItem* shown(const QString& name) const { return qmtest::findShown(window->contentItem(), name); }

    void shoot(const QString& name) const
    {
        if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
            window->grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + "/" + name);
    }
};

// A picture of one saturated colour with a lighter band, so that it has a shape as well as a hue.
bool folderHeaderPicture(const QString& path, QColor colour)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, colour.lighter(130));
    return image.save(path);
}

int folderHeaderCoverCount(QQuickItem* cover)
{
    const auto* model = cover ? cover->property("model").value<QObject*>() : nullptr;
    return model ? model->property("covers").toList().size() : -1;
}

// Runs git in `folder` with the user's and the system's configuration left out; true when it ends well.
bool folderHeaderGit(const QString& folder, const QStringList& arguments)
{
    QProcess git;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GIT_CONFIG_NOSYSTEM", "1");
    env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
    git.setProcessEnvironment(env);
    git.setWorkingDirectory(folder);
    git.start(QStandardPaths::findExecutable("git"),
              QStringList{"-c", "init.defaultBranch=trunk", "-c", "user.name=Test", "-c", "user.email=test@example.org"}
                  + arguments);
    return git.waitForFinished(30000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

} // namespace

// Pictures: the header fans the folder's three pictures, the cover colours become the window's (red,
// green and blue from left to right, as the covers lie in the listing) and the header's backdrop
// takes them. The picker works only now that a cover shows.
TEST_F(FolderHeaderWindow, PicturesShowTheirCoversAndThePaneTakesTheirColours)
{
    folder = QDir::home().filePath("Pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(folderHeaderPicture(folder + "/a-red.png", QColor(220, 40, 40)));
    ASSERT_TRUE(folderHeaderPicture(folder + "/b-green.png", QColor(40, 190, 60)));
    ASSERT_TRUE(folderHeaderPicture(folder + "/c-blue.png", QColor(40, 80, 230)));
    ASSERT_NO_FATAL_FAILURE(start(true));

    ASSERT_TRUE(qmtest::waitUntil([&] { return folderHeaderCoverCount(shown("folderCover")) == 3; }, 60s))
        << "covers: " << folderHeaderCoverCount(shown("folderCover"));
    EXPECT_GT(qm::CoverPicker::shared().judgedCount(), 0);
    qm::CoverAccent& accent = qm::CoverAccent::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] { return accent.palette().size() == 3; }, 30s))
        << "palette of " << accent.palette().size();
    const auto hue = [](quint32 rgb) { return QColor::fromRgb(rgb).hslHue(); };
    const int first = hue(accent.palette()[0]), middle = hue(accent.palette()[1]), last = hue(accent.palette()[2]);
    EXPECT_TRUE(first < 30 || first > 330) << first;   // red
    EXPECT_GT(middle, 80);                              // green
    EXPECT_LT(middle, 160);
    EXPECT_GT(last, 190);                               // blue
    EXPECT_LT(last, 260);

    QQuickItem* backdrop = shown("headerBackdrop");
    ASSERT_NE(backdrop, nullptr);
    // The reading may be published more than once while the covers settle (first at once, the last
    // after a pause): the backdrop is judged once the banner rests on the latest.
    const auto backdropTone = [&] { return backdrop->property("bannerTone").value<QColor>(); };
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return backdropTone().isValid() && backdrop->property("bannerPresence").toDouble() > 0.99
               && !accent.banner()->isMoving() && accent.tone()
               && (backdropTone().rgb() & 0xFFFFFF) == *accent.tone();
    }, 30s)) << "backdrop " << (backdropTone().rgb() & 0xFFFFFF) << ", window's tone "
             << accent.tone().value_or(0);
    shoot("pictures-covers.png");
}

// A collection with a cover picture of its own: the header shows that picture in place of the folder
// cover, and the window takes its colour.
TEST_F(FolderHeaderWindow, ACollectionShowsItsOwnCoverAndTakesItsColour)
{
    folder = QDir::home().filePath("Trip");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qmtest::writeFile(folder + "/notes.txt", "x"));
    const QString picture = QDir::home().filePath("cover.png");
    ASSERT_TRUE(folderHeaderPicture(picture, QColor(40, 80, 230)));
    ASSERT_NO_FATAL_FAILURE(start(true));

    qm::CollectionStore& store = qm::CollectionStore::shared();
    const QUuid id = store.create(QStringLiteral("Holiday")).id;
    store.add({folder + "/notes.txt"}, id);
    bool stored = false;
    store.setCover(id, picture, [&](bool ok) { stored = ok; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return stored; }, 30s));
    qm::Browser::shared().showCollection(id.toString(QUuid::WithoutBraces));

    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* cover = shown("collectionCover");
        return cover && cover->property("hasPicture").toBool();
    }, 30s));
    qm::CoverAccent& accent = qm::CoverAccent::shared();
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return accent.tone() && QColor::fromRgb(*accent.tone()).hslHue() > 190 && QColor::fromRgb(*accent.tone()).hslHue() < 260;
    }, 30s)) << "tone " << (accent.tone() ? QColor::fromRgb(*accent.tone()).hslHue() : -1);
    // The backdrop's wash settles on it.
    QQuickItem* backdrop = shown("headerBackdrop");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] {
        return (backdrop->property("bannerTone").value<QColor>().rgb() & 0xFFFFFF) == *accent.tone()
               && backdrop->property("bannerPresence").toDouble() > 0.99 && !accent.banner()->isMoving();
    }, 30s));
    shoot("collection-cover.png");
}

// A git working copy: the chip shows its branch, and the count of changed paths once there are any.
// Git is asked only about folders inside the home (and removable media): a working copy made in the
// temporary folder outside it is never read, which is why a chip test must make its copy in the home.
TEST_F(FolderHeaderWindow, AGitWorkingCopyShowsItsBranchAndChanges)
{
    if (QStandardPaths::findExecutable("git").isEmpty())
        GTEST_SKIP() << "no git";
    // Inside the home: git is asked only about folders there (and on removable media).
    folder = QDir::home().filePath("project");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(folderHeaderGit(folder, {"init", "-q"}));
    ASSERT_TRUE(qmtest::writeFile(folder + "/readme.txt", "hello"));
    ASSERT_TRUE(folderHeaderGit(folder, {"add", "readme.txt"}));
    ASSERT_TRUE(folderHeaderGit(folder, {"commit", "-q", "-m", "first"}));
    ASSERT_TRUE(qmtest::writeFile(folder + "/new.txt", "new"));
    ASSERT_NO_FATAL_FAILURE(start(true));

    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* branch = shown("repositoryBranch");
        return branch && branch->property("text").toString() == "trunk";
    }, 30s)) << "chip shown: " << (shown("repositoryChip") != nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* count = shown("repositoryCount");
        return count && count->property("text").toString() == "1";
    }, 30s));
    shoot("repository-chip.png");

    // A working copy with no commit yet has no branch to name: "…", and no count without changes.
    const QString fresh = QDir::home().filePath("fresh");
    ASSERT_TRUE(QDir().mkpath(fresh));
    ASSERT_TRUE(folderHeaderGit(fresh, {"init", "-q"}));
    qm::Browser::shared().navigate(fresh);
    ASSERT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* branch = shown("repositoryBranch");
        return branch && branch->property("text").toString() == QStringLiteral("\u2026") && !shown("repositoryCount");
    }, 30s));
    // Outside a working copy the chip goes.
    qm::Browser::shared().navigate(QDir::homePath());
    EXPECT_TRUE(qmtest::waitUntil([&] { return shown("repositoryChip") == nullptr; }, 30s));
}

// A folder whose name is too long for the header's width: the title shrinks to fit on at most two
// lines, and the stat line follows right under what is drawn, with no empty line between them.
TEST_F(FolderHeaderWindow, ALongTitleShrunkToFitLeavesNoGapBelowIt)
{
    folder = QDir::home().filePath("A folder with a really quite remarkably long name that goes on and on and on");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qmtest::writeFile(folder + "/file.txt", "x"));
    ASSERT_NO_FATAL_FAILURE(start(true));

    QQuickItem *title = nullptr, *stat = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        title = shown("title");
        stat = shown("statLine");
        return title && stat && title->property("text").toString().endsWith("and on") && title->width() > 0
               && stat->property("text").toString().startsWith("1 file");
    }, 30s));
    // The title is cut by its box: its size is what it draws, not its height at the full size.
    const QQuickItem* header = shown("folderHeader");
    ASSERT_NE(header, nullptr);
    const auto drawnBottom = [&] { return title->mapToItem(header, QPointF(0, title->property("contentHeight").toReal())).y(); };
    const auto statTop = [&] { return stat->mapToItem(header, QPointF(0, 0)).y(); };
    // The column's spacing, and no more.
    EXPECT_TRUE(qmtest::waitUntil([&] { return std::abs(statTop() - drawnBottom() - 8) < 1.5; }))
        << "title drawn to " << drawnBottom() << " (" << title->property("lineCount").toInt() << " lines, "
        << title->property("contentHeight").toReal() << " of " << title->height() << " high), stat line at " << statTop();
    shoot("long-title.png");
}

// A folder without media: Play and Shuffle are not shown (they would do nothing), and with hidden
// files off the stat line counts the shown files' bytes only ("0 files · 18 bytes" counted a hidden
// file's). A folder with a song offers Play again.
TEST_F(FolderHeaderWindow, AFolderWithoutMediaOffersNoPlayAndCountsWhatIsShown)
{
    folder = QDir::home().filePath("Notes");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(qmtest::writeFile(folder + "/.hidden-notes", QByteArray(18, 'h')));
    ASSERT_TRUE(qmtest::writeFile(folder + "/Inner/song.mp3", QByteArray(64, 's')));
    ASSERT_NO_FATAL_FAILURE(start(true));

    QQuickItem* stat = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        stat = shown("statLine");
        return stat && stat->property("text").toString().startsWith("1 folder · 0 files");
    }, 30s)) << (stat ? stat->property("text").toString().toStdString() : std::string("no stat line"));
    EXPECT_EQ(stat->property("text").toString(), QStringLiteral("1 folder · 0 files · 0 bytes"));
    const auto offered = [&](const char* name) {
        const QQuickItem* button = shown(QString::fromLatin1(name));
        return button && button->isEnabled();
    };
    // Not there at all: disabled, the accent capsule still read as a button that does something.
    EXPECT_EQ(shown("playButton"), nullptr);
    EXPECT_EQ(shown("shuffleButton"), nullptr);
    shoot("play-not-offered.png");

    qm::Browser::shared().navigate(folder + "/Inner", true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return offered("playButton") && offered("shuffleButton"); }, 30s));
    shoot("play-offered.png");
}
