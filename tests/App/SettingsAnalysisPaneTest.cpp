// The Dashboard, Storage Intelligence and Performance panes of the settings window as the program
// opens them (Ctrl+,): a card switched off leaves the open dashboard and "Show every card" brings it
// back; the duplicate-scan folders and the file types are stored normalised and survive a restart;
// "Clear" of the kept artwork shows zero at once and then what the folder really holds.

#include "SettingsPaneWindow.h"

#include "Core/Browser/Browser.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Core/Thumbnails/ThumbnailStore.h"
#include "Platform/Defaults.h"
#include "Views/SettingsPanes/AnalysisPanes.h"
#include "Views/SettingsView/FolderChooser.h"

#include <QSignalSpy>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class SettingsAnalysisPanes : public qmtest::SettingsPaneWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("panes"))).canonicalFilePath();
        home = QDir::homePath();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/note%1.txt").arg(i), QByteArray(3000, 'n')));
    }

    static QString rowDetail(QQuickWindow* on, const QString& row)
    {
        QQuickItem* item = find(on, row);
        QQuickItem* detail = item ? findShown(item, QStringLiteral("settingRowDetail")) : nullptr;
        return detail ? detail->property("text").toString() : QStringLiteral("<none>");
    }

    QString home;
};

} // namespace

// "Activity" switched off in the pane leaves the open dashboard and its row moves after the fourteen
// cards still on; "Show every card in the default order" brings it back, in the fixed order; the
// stored list survives a restart.
TEST_F(SettingsAnalysisPanes, ACardSwitchedOffLeavesTheOpenDashboard)
{
    AppSettings::shared().setDashboardLayout({});
    AppSettings::shared().setDashboardCards(AnalysisPaneChoices::everyCard());
    ASSERT_NO_FATAL_FAILURE(start(true));
    window->resize(1400, 1000);
    Browser::shared().showDashboard();
    ASSERT_TRUE(qmtest::waitUntil([&] { return find(window, "activityCard"); }, 90s));

    QQuickWindow* settings = openPane(QStringLiteral("dashboard"));
    ASSERT_NE(settings, nullptr);
    const auto rowY = [&](const char* raw) {
        QQuickItem* row = find(settings, QStringLiteral("card_") + raw);
        return row ? row->y() : -1.0;
    };
    EXPECT_LT(rowY("growth"), rowY("activity"));
    EXPECT_LT(rowY("activity"), rowY("hourly"));
    click(settings, find(settings, "cardSwitch_activity"));
    EXPECT_FALSE(AppSettings::shared().dashboardCards().contains("activity"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !find(window, "activityCard"); }, 30s)) << "the card left the dashboard";
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowY("activity") > rowY("insights"); })) << "after the cards still on";

    // A custom order, then every card in the default order.
    QStringList custom = AnalysisPaneChoices::everyCard();
    custom.removeAll("activity");
    std::reverse(custom.begin(), custom.end());
    AppSettings::shared().setDashboardCards(custom);
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowY("insights") < rowY("reclaimable"); }));
    click(settings, find(settings, "showEveryCard"));
    EXPECT_EQ(AppSettings::shared().dashboardCards(), AnalysisPaneChoices::everyCard());
    EXPECT_TRUE(qmtest::waitUntil([&] { return find(window, "activityCard"); }, 30s)) << "back on the dashboard";
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowY("growth") < rowY("activity") && rowY("activity") < rowY("hourly"); }));
    EXPECT_LT(rowY("reclaimable"), rowY("insights"));
    click(settings, find(settings, "cardSwitch_versions"));
    settings->close();

    const QString file = Defaults::shared().filePath();
    quit();
    QStringList expected = AnalysisPaneChoices::everyCard();
    expected.removeAll("versions");
    EXPECT_EQ(Defaults(file).stringListValue(QStringLiteral("QVR.settings.dashCards")), expected);
}

// Folders chosen for the duplicate scans are stored normalised and written only when something was
// added; the file types typed are stored as their list; a stored stale period of 3 years shows no
// choice and stays; with indexing off the Data sources footnote says so the next time the pane shows.
TEST_F(SettingsAnalysisPanes, IntelligenceListsThresholdsAndDataSources)
{
    AppSettings::shared().setStaleAfterYears(3);
    AppSettings::shared().setDuplicateExcludedExtensions({"ISO", ".dmg"});
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* settings = openPane(QStringLiteral("intelligence"));
    ASSERT_NE(settings, nullptr);
    // Shown with a stored list not in normal form: written normalised at once.
    EXPECT_EQ(AppSettings::shared().duplicateExcludedExtensions(), (QStringList{"iso", "dmg"}));
    QQuickItem* field = find(settings, "extensionField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "ISO, .dmg");
    field->forceActiveFocus();
    QTest::keyClick(settings, Qt::Key_End);
    for (const char* key : {",", " ", "Z", "i", "p"})
        QTest::keyClick(settings, *key);
    EXPECT_EQ(AppSettings::shared().duplicateExcludedExtensions(), (QStringList{"iso", "dmg", "zip"}));

    QQuickItem* stale = find(settings, "picker_staleAfterYears");
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->property("currentIndex").toInt(), -1);
    EXPECT_EQ(AppSettings::shared().staleAfterYears(), 3) << "showing the pane writes nothing";
    EXPECT_TRUE(rowDetail(settings, "row_staleAfterYears").startsWith("Currently "));

    EXPECT_NE(find(settings, "noFoldersLeftOut"), nullptr);
    int asked = 0;
    FolderChooser::shared().setAsk([&](const QString&, FolderChooser::Done done) {
        ++asked;
        done({home + QStringLiteral("/Photos/"), home + QStringLiteral("/Photos"), home + QStringLiteral("/Backups")});
    });
    QSignalSpy writes(&AppSettings::shared(), &AppSettings::duplicateExcludedFoldersChanged);
    click(settings, find(settings, "addDuplicateFolder"));
    // The chooser answers after the press returned.
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked == 1 && !FolderChooser::shared().asking(); }));
    EXPECT_EQ(AppSettings::shared().duplicateExcludedFolders(), (QStringList{home + "/Photos", home + "/Backups"}));
    click(settings, find(settings, "addDuplicateFolder"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked == 2 && !FolderChooser::shared().asking(); }));
    EXPECT_EQ(writes.count(), 1) << "nothing new, nothing written";

    // Stepper ends: 1 stays 1.
    AppSettings::shared().setDuplicateMinimumMB(1);
    click(settings, findShown(find(settings, "stepper_duplicateMinimumMB"), QStringLiteral("stepDown")));
    EXPECT_EQ(AppSettings::shared().duplicateMinimumMB(), 1);
    click(settings, findShown(find(settings, "stepper_duplicateMinimumMB"), QStringLiteral("stepUp")));
    EXPECT_EQ(AppSettings::shared().duplicateMinimumMB(), 2);
    EXPECT_EQ(rowDetail(settings, "row_staleAfterYears").isEmpty(), false);

    // Indexing off in the Indexing pane: the footnote changes the next time this pane shows.
    QQuickItem* view = find(settings, "settingsView");
    view->property("model").value<QObject*>()->setProperty("pane", "indexing");
    ASSERT_TRUE(qmtest::waitUntil([&] { return find(settings, "indexingPane"); }));
    click(settings, find(settings, "switch_indexingEnabled"));
    EXPECT_FALSE(AppSettings::shared().indexingEnabled());
    view->property("model").value<QObject*>()->setProperty("pane", "intelligence");
    ASSERT_TRUE(qmtest::waitUntil([&] { return find(settings, "intelligencePane"); }));
    const auto footnote = [&] {
        QQuickItem* group = find(settings, "dataSources");
        QQuickItem* text = group ? qmtest::findShownWhere(group, [](QQuickItem* i) {
            const QString t = i->property("text").toString();
            return t.startsWith("Indexing is off") || t.startsWith("What Quillmoor measured");
        }) : nullptr;
        return text ? text->property("text").toString() : QString();
    };
    EXPECT_TRUE(qmtest::waitUntil([&] { return footnote() == "Indexing is off, so these figures are not refreshed."; })) << footnote().toStdString();
    AppSettings::shared().setIndexingEnabled(true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return footnote().startsWith("What Quillmoor measured"); }));
    settings->close();

    const QString file = Defaults::shared().filePath();
    quit();
    EXPECT_EQ(Defaults(file).stringListValue(QStringLiteral("QVR.settings.dupExcludedFolders")), (QStringList{home + "/Photos", home + "/Backups"}));
}

// "Clear" of the kept artwork shows zero at once and, once the emptying ended, the size of what the
// folder still holds (here a file the emptying could not remove).
TEST_F(SettingsAnalysisPanes, ClearingKeptArtworkShowsTheRealSizeAfterwards)
{
    AppSettings::shared().setPersistThumbnails(true);
    ASSERT_NO_FATAL_FAILURE(start(true));
    const QString root = ThumbnailCache::shared().diskStore().root();
    ASSERT_TRUE(qmtest::writeFile(root + QStringLiteral("/ab/kept.jpg"), QByteArray(40'000, 'k')));
    const QString stuck = root + QStringLiteral("/cd/stuck.jpg");
    ASSERT_TRUE(qmtest::writeFile(stuck, QByteArray(12'345, 's')));
    // A file the emptying cannot remove: immutable where the system lets this process say so.
    bool immutable = false;
    {
        const int fd = ::open(QFile::encodeName(stuck).constData(), O_RDONLY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // The flag goes again whatever the test finds, so the home can be removed.
    struct Release {
        QString path;
        ~Release()
        {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0)
                ::close(fd);
        }
    } release{stuck};

    QQuickWindow* settings = openPane(QStringLiteral("performance"));
    ASSERT_NE(settings, nullptr);
    const QString measured = QStringLiteral("%1 on disk in ~/.cache/Quillmoor.");
    const auto kept = [&] { return rowDetail(settings, "row_keptArtwork"); };
    EXPECT_TRUE(qmtest::waitUntil([&] { return kept() == measured.arg(ByteFormat::string(52'345, currentSizeUnits(), ByteFormat::Zero::digits)); }, 30s))
        << kept().toStdString();

    QObject* model = nullptr;
    for (QObject* child : find(settings, "performancePane")->children())
        if (child->inherits("qm::PerformancePaneModel"))
            model = child;
    ASSERT_NE(model, nullptr);
    QSignalSpy changes(model, SIGNAL(keptChanged()));
    click(settings, find(settings, "clearKept"));
    ASSERT_GE(changes.count(), 1);
    EXPECT_EQ(model->property("kept").toLongLong(), 0) << "zero at once";
    const qint64 remaining = immutable ? 12'345 : 0;
    EXPECT_TRUE(qmtest::waitUntil([&] { return changes.count() >= 2; }, 30s)) << "measured again once emptied";
    EXPECT_EQ(model->property("kept").toLongLong(), remaining);
    EXPECT_EQ(kept(), measured.arg(ByteFormat::string(remaining, currentSizeUnits(), ByteFormat::Zero::digits)));
}
