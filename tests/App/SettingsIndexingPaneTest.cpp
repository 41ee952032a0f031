// The Indexing and Activity & History panes of the settings window as the program opens them (Ctrl+,):
// the Status facts follow the index the program scanned of the test's home, "Rescan now" pressed three
// times starts one scan, clearing asks first and deletes only the program's own files, an excluded
// folder leaves the index and stays excluded after a restart.

#include "SettingsPaneWindow.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/History/HistoryStore.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Defaults.h"
#include "Views/SettingsView/FolderChooser.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLocale>
#include <QMap>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class SettingsIndexPanes : public qmtest::SettingsPaneWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("panes"))).canonicalFilePath();
        home = QDir::homePath();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/note%1.txt").arg(i), QByteArray(3000 + i, 'n')));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Work/draft%1.bin").arg(i), QByteArray(5000, 'w')));
    }

    static StorageIndex& index() { return *StorageIndex::existing(); }

    // Starts the program and waits until its index holds a finished scan of the home.
    void startScanned(qint64 files)
    {
        ASSERT_NO_FATAL_FAILURE(start(true));
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return StorageIndex::existing() && index().lastIndexed() && !index().isScanning()
                   && index().snapshot().totalFiles() >= files;
        }, 90s)) << (StorageIndex::existing() ? index().snapshot().totalFiles() : -1);
    }

    static QQuickItem* question(QQuickWindow* on, const QString& id)
    {
        return find(on, QStringLiteral("settingsQuestion_") + id);
    }

    // Every file under the home's visible folders with its size and content digest.
    QMap<QString, QByteArray> listing() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(home, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QDir(home).relativeFilePath(path).startsWith(QLatin1Char('.')))
                continue;
            QFile file(path);
            QByteArray digest = "folder";
            if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
                digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
            files.insert(path, digest);
        }
        return files;
    }

    QString home;
};

} // namespace

// The facts read the published snapshot; three quick presses of "Rescan now" start one scan that finds
// the new files; Escape and Return on "Clear the index?" change nothing; "Clear Index" empties the
// index and deletes its file, and every file of the home stays as it was.
TEST_F(SettingsIndexPanes, StatusRescanAndClearingTheIndex)
{
    ASSERT_NO_FATAL_FAILURE(startScanned(7));
    QQuickWindow* settings = openPane(QStringLiteral("indexing"));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return fact(settings, "factFilesIndexed") == QLocale().toString(index().snapshot().totalFiles()); }));
    EXPECT_EQ(fact(settings, "factFoldersIndexed"), QLocale().toString(index().snapshot().folderCount));
    EXPECT_EQ(fact(settings, "factIndexedStorage"), ByteFormat::string(index().snapshot().totalBytes()));
    EXPECT_NE(fact(settings, "factLastFullScan"), "not yet");
    const qint64 before = index().snapshot().totalFiles();

    // New files, and the index settled on them (a refresh of its own may have counted them already).
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(qmtest::writeFile(home + QStringLiteral("/Documents/new%1.txt").arg(i), QByteArray(100, 'x')));
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return !index().isScanning() && !index().isRefreshPending() && index().pendingDirectories().isEmpty();
    }, 60s));
    // Three presses in a row: one full scan, the button reading "Scanning…" while it runs.
    QSignalSpy finished(&index(), &StorageIndex::scanFinished);
    QQuickItem* rescan = find(settings, "rescanNow");
    // What the pane shows is read as the scan starts: a small home's scan can end inside the click's
    // own event processing, before the click returns.
    QString textWhileScanning;
    bool lineWhileScanning = false;
    const QMetaObject::Connection watch = QObject::connect(&index(), &StorageIndex::isScanningChanged, settings, [&] {
        if (index().isScanning() && textWhileScanning.isEmpty()) {
            textWhileScanning = rescan->property("text").toString();
            lineWhileScanning = find(settings, "scanningLine") != nullptr;
        }
    });
    const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
    click(settings, rescan);
    ASSERT_TRUE(qmtest::waitUntil([&] { return !textWhileScanning.isEmpty(); }));
    EXPECT_EQ(textWhileScanning, QString::fromUtf8("Scanning…"));
    EXPECT_TRUE(lineWhileScanning);
    // A press while a scan runs starts none; a small home's scan may end between two presses, and
    // then the next press starts one.
    int asked = 1;
    for (int press = 0; press < 2; ++press) {
        if (!index().isScanning())
            ++asked;
        click(settings, rescan);
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return !index().isScanning(); }, 90s));
    int fullScans = 0;
    for (const QList<QVariant>& args : finished)
        fullScans += args.value(0).toBool() ? 0 : 1;
    EXPECT_EQ(fullScans, asked);
    EXPECT_TRUE(qmtest::waitUntil([&] { return fact(settings, "factFilesIndexed") == QLocale().toString(before + 5); }))
        << fact(settings, "factFilesIndexed").toStdString();
    EXPECT_EQ(rescan->property("text").toString(), "Rescan now");

    // The question: Escape, then Return, answer "Cancel" (the focus starts there).
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(index().storeFile()); }, 30s));
    const QMap<QString, QByteArray> files = listing();
    ASSERT_GE(files.size(), 12);
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return)}) {
        click(settings, find(settings, "clearIndex"));
        ASSERT_TRUE(qmtest::waitUntil([&] { return question(settings, "clearIndex"); }));
        QQuickItem* focused = settings->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), "settingsQuestionCancel");
        QTest::keyClick(settings, Qt::Key(key));
        EXPECT_TRUE(qmtest::waitUntil([&] { return !question(settings, "clearIndex"); }));
        EXPECT_TRUE(settings->isVisible()) << "the key went to the question, not the window";
        EXPECT_EQ(index().snapshot().totalFiles(), before + 5);
        EXPECT_TRUE(QFileInfo::exists(index().storeFile()));
    }

    // The start's own scan looks a launch delay after the start: on a fast machine this point comes
    // sooner, and that scan would refill the index just cleared.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !index().isLaunchScanPending(); }, 30s));
    ASSERT_FALSE(index().isScanning()) << "the index was up to date";
    click(settings, find(settings, "clearIndex"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return question(settings, "clearIndex"); }));
    click(settings, find(settings, "settingsQuestionAction"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !question(settings, "clearIndex"); }));
    EXPECT_EQ(index().snapshot().totalFiles(), 0);
    EXPECT_FALSE(index().isScanning()) << "clearing starts no scan";
    EXPECT_TRUE(qmtest::waitUntil([&] { return !QFileInfo::exists(index().storeFile()); }, 30s));
    EXPECT_EQ(fact(settings, "factFilesIndexed"), "0");
    EXPECT_EQ(fact(settings, "factLastFullScan"), "not yet");
    EXPECT_EQ(listing(), files) << "no file of the home was touched";
}

// Folders chosen through "Add folder…" are stored normalised and once; the next full scan leaves them
// out; the list, a rule switch and switching indexing off survive a restart, and with indexing off the
// four Behaviour rows are disabled.
TEST_F(SettingsIndexPanes, ExcludedFoldersLeaveTheIndexAndSurviveARestart)
{
    ASSERT_NO_FATAL_FAILURE(startScanned(7));
    const qint64 before = index().snapshot().totalFiles();
    QQuickWindow* settings = openPane(QStringLiteral("indexing"));
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(find(settings, "nothingExcluded"), nullptr);
    int asked = 0;
    FolderChooser::shared().setAsk([&](const QString&, FolderChooser::Done done) {
        ++asked;
        done({home + QStringLiteral("/Work/"), home + QStringLiteral("/Work"), home + QStringLiteral("/Elsewhere")});
    });
    QSignalSpy writes(&AppSettings::shared(), &AppSettings::excludedFoldersChanged);
    click(settings, find(settings, "addExcludedFolder"));
    // The chooser answers after the press returned.
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked == 1 && !FolderChooser::shared().asking(); }));
    EXPECT_EQ(AppSettings::shared().excludedFolders(), (QStringList{home + "/Work", home + "/Elsewhere"}));
    EXPECT_EQ(writes.count(), 1) << "the list is written once";
    EXPECT_TRUE(qmtest::waitUntil([&] { return !find(settings, "nothingExcluded") && find(settings, "excludedFolder"); }));
    // Chosen again: nothing new, nothing written.
    click(settings, find(settings, "addExcludedFolder"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return asked == 2 && !FolderChooser::shared().asking(); }));
    EXPECT_EQ(writes.count(), 1);

    // The next full scan leaves Work out (pressed once the index is at rest: a press during a scan
    // of its own does nothing).
    ASSERT_TRUE(qmtest::waitUntil([&] {
        return !index().isScanning() && !index().isRefreshPending() && index().pendingDirectories().isEmpty();
    }, 60s));
    // The press starts a scan; a small home's scan may have ended by the time the click returns (the
    // click's own event processing delivers its end), so the start is counted, not looked at.
    QSignalSpy scanning(&index(), &StorageIndex::isScanningChanged);
    click(settings, find(settings, "rescanNow"));
    EXPECT_GE(scanning.count(), 1) << "the press started no scan";
    ASSERT_TRUE(qmtest::waitUntil([&] { return !index().isScanning(); }, 90s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return index().snapshot().totalFiles() == before - 3; }, 30s)) << index().snapshot().totalFiles();

    // The Trash rule off, through its switch; indexing off.
    click(settings, find(settings, "ruleSwitch_trash"));
    EXPECT_EQ(AppSettings::shared().activityRulesDisabled(), QStringList{"trash"});
    click(settings, find(settings, "switch_indexingEnabled"));
    EXPECT_FALSE(AppSettings::shared().indexingEnabled());
    for (const char* row : {"row_indexIntensity", "row_rescanIntervalHours", "row_indexHiddenFiles", "row_indexExternalVolumes"}) {
        QQuickItem* item = find(settings, row);
        ASSERT_NE(item, nullptr) << row;
        EXPECT_FALSE(item->isEnabled()) << row;
    }
    EXPECT_TRUE(find(settings, "rescanNow")->isEnabled());
    EXPECT_TRUE(find(settings, "ruleSwitch_library")->isEnabled());
    settings->close();

    const QString file = Defaults::shared().filePath();
    quit();
    const Defaults stored(file);
    EXPECT_EQ(stored.stringListValue(QStringLiteral("QVR.settings.excluded")), (QStringList{home + "/Work", home + "/Elsewhere"}));
    EXPECT_EQ(stored.stringListValue(QStringLiteral("QVR.settings.activityRulesOff")), QStringList{"trash"});

    ASSERT_NO_FATAL_FAILURE(start(true));
    settings = openPane(QStringLiteral("indexing"));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(find(settings, "row_indexIntensity")->isEnabled());
    QQuickItem* trash = find(settings, "ruleSwitch_trash");
    ASSERT_NE(trash, nullptr);
    EXPECT_FALSE(trash->property("checked").toBool());
    EXPECT_TRUE(find(settings, "ruleSwitch_library")->property("checked").toBool());
    EXPECT_EQ(find(settings, "excludedFolder")->property("path").toString(), home + "/Work");
    // Removing it through its row.
    click(settings, findShown(find(settings, "excludedFolder"), QStringLiteral("folderListRemove")));
    EXPECT_EQ(AppSettings::shared().excludedFolders(), QStringList{home + "/Elsewhere"});
    AppSettings::shared().setIndexingEnabled(true);
}

// The history facts follow the store; a stored retention no option names shows no choice and stays;
// "Clear History" asks first, forgets every day, keeps the retention and touches no file of the home.
TEST_F(SettingsIndexPanes, HistoryFactsRetentionAndClearing)
{
    AppSettings::shared().setHistoryRetentionDays(180);
    ASSERT_NO_FATAL_FAILURE(startScanned(7));
    HistoryStore& history = HistoryStore::shared();
    const qint64 today = DayIndex::index(QDateTime::currentDateTime());
    for (qint64 day : {today - 40, today - 3, today}) {
        HistoryStore::Reading reading;
        reading.volumeUsed = 1'000'000 + day;
        reading.volumeFree = 5'000'000;
        reading.indexedBytes = 2000;
        reading.indexedFiles = 7;
        history.record(reading, day, DayIndex::referenceSeconds(DayIndex::date(day)) + 3600);
    }
    QQuickWindow* settings = openPane(QStringLiteral("history"));
    ASSERT_NE(settings, nullptr);
    const qint64 rows = history.rows(QString()).size();
    ASSERT_GE(rows, 3);
    EXPECT_EQ(fact(settings, "factDaysRecorded"), QString::number(rows));
    EXPECT_NE(fact(settings, "factSpan"), QString::fromUtf8("—"));
    EXPECT_EQ(fact(settings, "factEarliest"), dayStamp(DayIndex::date(history.rows(QString()).first().dayIndex)));
    QQuickItem* picker = find(settings, "picker_historyRetentionDays");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->property("currentIndex").toInt(), -1);
    EXPECT_EQ(AppSettings::shared().historyRetentionDays(), 180) << "showing the pane writes nothing";
    const QMap<QString, QByteArray> files = listing();

    click(settings, find(settings, "clearHistory"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return question(settings, "clearHistory"); }));
    QTest::keyClick(settings, Qt::Key_Escape);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !question(settings, "clearHistory"); }));
    EXPECT_EQ(history.rows(QString()).size(), rows);
    click(settings, find(settings, "clearHistory"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return question(settings, "clearHistory"); }));
    click(settings, find(settings, "settingsQuestionAction"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return fact(settings, "factDaysRecorded") == "0"; }));
    EXPECT_EQ(fact(settings, "factSpan"), QString::fromUtf8("—"));
    EXPECT_EQ(fact(settings, "factEarliest"), QString::fromUtf8("—"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return history.storeSizeOnDisk() == 0; }, 30s)) << "the history's own files went";
    EXPECT_EQ(AppSettings::shared().historyRetentionDays(), 180);
    EXPECT_EQ(listing(), files);
}
