// The settings window's reference panes as the program opens them: About with its reset (asked first,
// Escape and "Cancel" change nothing, "Reset Settings" brings the defaults back to the panes and the
// main window and leaves the files, stores and other keys alone), Keyboard Shortcuts against the keys
// the program binds, Privacy over the index and the stores, and the Notifications pane's arming.

#include "FakeNotificationServer.h"
#include "ProgramWindow.h"

#include "Core/Account/SettingsSync.h"

#include "App/AlertWiring.h"
#include "App/AppLanguage.h"
#include "App/CommandContext.h"
#include "App/LoginItem.h"
#include "App/Updater.h"
#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Duplicates/DuplicateScanStamp.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Sources/LastUsedStore.h"
#include "Core/Stores/CollectionStore.h"
#include "Platform/Defaults.h"
#include "Theme/Theme.h"
#include "Views/SettingsPanes/AboutFacts.h"
#include "Views/SettingsPanes/PrivacyFacts.h"
#include "Views/SettingsPanes/ShortcutList.h"

#include "support/MemoryAccountBackend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>

#include <algorithm>
#include <map>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class ReferencePanes : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("reference"))).canonicalFilePath();
    }

    // Opens the settings window on the pane stored as `raw` and waits until it shows it.
    QQuickWindow* openPane(const QString& raw)
    {
        AppSettings::shared().setLastPane(raw);
        EXPECT_TRUE(delegate->showSettingsWindow());
        QQuickWindow* settings = delegate->settingsWindow();
        if (!settings)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(settings, 20000));
        settings->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(settings, 20000));
        QObject* model = windowModel(settings);
        if (model && model->property("pane").toString() != raw)
            model->setProperty("pane", raw);
        return settings;
    }

    static QObject* windowModel(QQuickWindow* settings)
    {
        QQuickItem* view = findShown(settings->contentItem(), QStringLiteral("settingsView"));
        return view ? view->property("model").value<QObject*>() : nullptr;
    }

    static QList<QQuickItem*> allNamed(QQuickItem* under, const QString& name)
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == name && item->isVisible())
                found << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(under);
        return found;
    }

    // Scrolls the settings window's detail so that `item` shows (a pane is taller than the window).

    static void click(QQuickWindow* on, QQuickItem* item, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_NE(item, nullptr);
        qmtest::scrollSettingsTo(item);
        ASSERT_TRUE(qmtest::waitUntil([&] { return item->width() > 0 && item->height() > 0; }));
        QTest::mouseClick(on, Qt::LeftButton, modifiers,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    static QString factValue(QQuickWindow* settings, const QString& name)
    {
        QQuickItem* fact = findShown(settings->contentItem(), name);
        return fact ? fact->property("value").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // A list held by a QML property, as strings.
    static QStringList stringsOf(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<QJSValue>())
            return value.value<QJSValue>().toVariant().toStringList();
        return value.toStringList();
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

} // namespace

// "Reset…" asks first; Escape and "Cancel" (where the focus starts, so Return answers it) change
// nothing. "Reset Settings" brings back every default, in the panes and the main window, while the
// user's files, the collections, the index file, the autostart entry and every key the settings
// object does not own (the first-run marks, the language, the updater's) stay byte for byte.
TEST_F(ReferencePanes, ResetBringsTheDefaultsBackAndLeavesEverythingElseAlone)
{
    ASSERT_TRUE(qmtest::writeFile(folder + QStringLiteral("/notes.txt"), "a file of the user's"));
    ASSERT_NO_FATAL_FAILURE(start(true));
    AppSettings& settings = AppSettings::shared();
    Defaults& store = Defaults::shared();
    ControlPanelStore& panel = ControlPanelStore::shared();

    // The defaults as they look, then a person's changes.
    const QColor defaultInk = Theme::shared().accentInk();
    panel.resetLayout();
    const ControlPanelStore::Layout defaultLayout = panel.layout();
    settings.setAccent(settings.accent() == AccentChoice::ocean ? AccentChoice::ember : AccentChoice::ocean);
    settings.setSidebarWidth(333);
    settings.setInspectorWidth(500);
    settings.setHiddenListColumns({QStringLiteral("kind"), QStringLiteral("size")});
    settings.setAlertLargeFile(true);
    panel.setSplit(false);
    settings.setHasCompletedProductTour(true);
    ASSERT_TRUE(qmtest::waitUntil([&] { return Theme::shared().accentInk() != defaultInk; }));
    // What is not the settings object's: the language override, the updater's keys, the login item,
    // a collection.
    store.setValue(AppLanguage::preferenceKey(), QStringList{QStringLiteral("de")});
    store.setValue(Updater::feedKey, QStringLiteral("https://example.invalid/feed.json"));
    store.setValue(Updater::automaticKey, true);
    store.setValue(QStringLiteral("QVR.updates.lastCheck"), 1234567.0);
    store.setValue(QStringLiteral("QVR.account.email"), QStringLiteral("someone@example.invalid"));
    ASSERT_TRUE(qmtest::writeFile(LoginItem::entryPath(), "[Desktop Entry]\nType=Application\nName=Quillmoor\n"));
    CollectionStore::shared().create(QStringLiteral("Kept"));
    const QString collections = CollectionStore::shared().filePath();
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(collections); }, 20s));
    const auto othersKeys = [&] {
        std::map<QString, QVariant> values;
        for (const QString& key : store.keys())
            // The sync stamps each setting the reset changed, so that the reset reaches the account.
            if (key == SettingsSync::stampsKey)
                continue;
            else if (AppSettings::keptOnReset().contains(key)
                || (!key.startsWith(QLatin1String("QVR.settings.")) && !key.startsWith(QLatin1String("QVR.controlPanel."))))
                values[key] = store.value(key);
        return values;
    };
    const QStringList files = {folder + QStringLiteral("/notes.txt"), collections, IndexFile::defaultPath(), LoginItem::entryPath()};
    const auto fileBytes = [&] {
        QList<QByteArray> bytes;
        for (const QString& file : files)
            bytes << bytesOf(file);
        return bytes;
    };

    QQuickWindow* sw = openPane(QStringLiteral("about"));
    ASSERT_NE(sw, nullptr);
    QObject* state = windowModel(sw);
    ASSERT_NE(state, nullptr);
    auto* presenter = state->property("presenter").value<QObject*>();
    QQuickItem* reset = findShown(sw->contentItem(), QStringLiteral("aboutReset"));
    ASSERT_NE(reset, nullptr);
    const auto questionUp = [&] { return findShown(sw->contentItem(), QStringLiteral("settingsQuestionCard")) != nullptr; };
    const AccentChoice changedAccent = settings.accent();

    // Escape, then Return with the focus where it starts: both answer "Cancel".
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
        click(sw, reset);
        ASSERT_TRUE(qmtest::waitUntil(questionUp));
        EXPECT_EQ(presenter->property("headId").toString(), QStringLiteral("resetAll"));
        QQuickItem* cancel = findShown(sw->contentItem(), QStringLiteral("settingsQuestionCancel"));
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->hasActiveFocus()) << "the focus starts on Cancel";
        QTest::keyClick(sw, key);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !questionUp(); }));
        EXPECT_TRUE(sw->isVisible()) << "Escape answers the question, not the window";
        EXPECT_EQ(settings.accent(), changedAccent);
    }
    // "Cancel" itself.
    click(sw, reset);
    ASSERT_TRUE(qmtest::waitUntil(questionUp));
    click(sw, findShown(sw->contentItem(), QStringLiteral("settingsQuestionCancel")));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !questionUp(); }));
    EXPECT_EQ(settings.accent(), changedAccent);
    EXPECT_DOUBLE_EQ(settings.sidebarWidth(), 333);
    EXPECT_FALSE(panel.isSplit());

    // "Reset Settings", with the index at rest and kept (no save of its own lands in between).
    StorageIndex* index = StorageIndex::existing();
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return index->isLoaded() && !index->isScanning() && !index->fullScanComing(); }, 60s));
    index->flush();
    const auto keysBefore = othersKeys();
    const QList<QByteArray> bytesBefore = fileBytes();
    click(sw, reset);
    ASSERT_TRUE(qmtest::waitUntil(questionUp));
    QQuickItem* title = findShown(sw->contentItem(), QStringLiteral("settingsQuestionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Reset every setting?"));
    click(sw, findShown(sw->contentItem(), QStringLiteral("settingsQuestionAction")));
    EXPECT_TRUE(qmtest::waitUntil([&] { return !questionUp(); }));

    EXPECT_EQ(settings.accent(), AccentChoice::purple);
    EXPECT_DOUBLE_EQ(settings.sidebarWidth(), 286.0);
    EXPECT_DOUBLE_EQ(settings.inspectorWidth(), 420.0);
    EXPECT_TRUE(settings.hiddenListColumns().isEmpty());
    EXPECT_FALSE(settings.alertLargeFile());
    EXPECT_TRUE(settings.hasCompletedFirstLaunch());
    EXPECT_TRUE(settings.hasCompletedProductTour());
    EXPECT_EQ(panel.visible(), defaultLayout.visible);
    EXPECT_EQ(panel.isSplit(), defaultLayout.isSplit);
    EXPECT_EQ(panel.weights(), defaultLayout.weights);
    EXPECT_EQ(othersKeys(), keysBefore);
    EXPECT_EQ(fileBytes(), bytesBefore);
    EXPECT_EQ(CollectionStore::shared().collections().size(), 1);

    // The main window follows: the accent's ink and the list's columns.
    EXPECT_TRUE(qmtest::waitUntil([&] { return Theme::shared().accentInk() == defaultInk; }));
    QQuickItem* pane = findShown(window->contentItem(), QStringLiteral("folderPane"));
    ASSERT_NE(pane, nullptr);
    auto* paneModel = pane->property("paneModel").value<QObject*>();
    ASSERT_NE(paneModel, nullptr);
    EXPECT_TRUE(paneModel->property("hiddenColumns").toStringList().isEmpty());
    // So does a pane opened next: the large-file switch is off again.
    state->setProperty("pane", QStringLiteral("notifications"));
    QQuickItem* largeFiles = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (largeFiles = findShown(sw->contentItem(), QStringLiteral("notice_alertLargeFile"))); }));
    EXPECT_FALSE(largeFiles->property("checked").toBool());
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
        qmtest::settledGrab(sw).save(qEnvironmentVariable("QM_SHOT_DIR") + "/settings-after-reset.png");
    sw->close();
}

// About carries the window's Updates group between Support and Diagnostics, with its own note on how
// updates reach this machine; its controls steer the same checks as the General pane's.
TEST_F(ReferencePanes, AboutCarriesTheUpdatesGroup)
{
    Updater::resetShared();
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* sw = openPane(QStringLiteral("about"));
    ASSERT_NE(sw, nullptr);
    QQuickItem* group = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (group = findShown(sw->contentItem(), QStringLiteral("aboutUpdates"))); }));
    QQuickItem* pane = findShown(sw->contentItem(), QStringLiteral("aboutPane"));
    const auto top = [&](const QString& name) {
        QQuickItem* item = findShown(pane, name);
        return item ? item->mapToItem(pane, QPointF(0, 0)).y() : -1.0;
    };
    EXPECT_LT(top(QStringLiteral("contactSupport")), top(QStringLiteral("aboutUpdates")));
    EXPECT_LT(top(QStringLiteral("aboutUpdates")), top(QStringLiteral("aboutFilesIndexed")));
    EXPECT_NE(qmtest::findShownWhere(group, [](QQuickItem* i) {
                  return i->property("text").toString().contains(QLatin1String("Your package manager installs it"));
              }), nullptr) << "the note on how updates arrive";

    // No feed set up here: no check offered, and the row says why.
    QQuickItem* checkNow = findShown(group, QStringLiteral("updatesCheckNow"));
    ASSERT_NE(checkNow, nullptr);
    EXPECT_FALSE(checkNow->isEnabled());
    QQuickItem* last = qmtest::findShownWhere(group, [](QQuickItem* i) {
        return i->property("title").toString() == QLatin1String("Last checked");
    });
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->property("detail").toString(), "Update checks are not set up in this build.");

    // The automatic checks' switch is the updater's: on, it offers the interval.
    const bool wasOn = Updater::shared().automaticChecks();
    click(sw, findShown(group, QStringLiteral("updatesAutomatic")));
    EXPECT_NE(Updater::shared().automaticChecks(), wasOn);
    if (!wasOn) {
        EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(group, QStringLiteral("updatesInterval")) != nullptr; }));
    }
    sw->close();
    quit();
    for (const QString& key : {Updater::automaticKey, Updater::intervalKey, Updater::lastCheckKey})
        Defaults::shared().remove(key);
    Updater::resetShared();
}

// Signed in, a reset reaches the account's other computers (each key it changes is synced), and the
// question says so; signed out, it does not.
TEST_F(ReferencePanes, TheResetQuestionNamesTheOtherComputersWhileSignedIn)
{
    qmtest::MemoryAccountServer server;
    qmtest::MemoryAccountClient client(server);
    qmtest::MemorySyncAccount account(&client);
    SyncAccount::install(&account);
    account.signIn(QStringLiteral("3d813cbb-47fb-32ba-91df-831e1593ac29"));
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickWindow* sw = openPane(QStringLiteral("about"));
    ASSERT_NE(sw, nullptr);
    QQuickItem* reset = findShown(sw->contentItem(), QStringLiteral("aboutReset"));
    ASSERT_NE(reset, nullptr);
    const QString line = QStringLiteral("Your other computers signed in to this account get these defaults too.");
    const auto askedMessage = [&] {
        click(sw, reset);
        QQuickItem* message = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (message = findShown(sw->contentItem(), QStringLiteral("settingsQuestionMessage"))); }));
        const QString text = message ? message->property("text").toString() : QString();
        QTest::keyClick(sw, Qt::Key_Escape);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !findShown(sw->contentItem(), QStringLiteral("settingsQuestionCard")); }));
        return text;
    };
    EXPECT_TRUE(askedMessage().contains(line));
    account.signOut();
    const QString signedOut = askedMessage();
    EXPECT_FALSE(signedOut.contains(line));
    EXPECT_TRUE(signedOut.startsWith(QLatin1String("Preferences return to their defaults")));
    sw->close();
    quit();
    SettingsSync::resetShared();
    SyncAccount::install(nullptr);
}

// Every key of the command table is listed under its command, with the keys the table binds; the
// folder's own keys and the gestures listed do what their lines say in the real window.
TEST_F(ReferencePanes, TheShortcutsListTheKeysTheProgramBinds)
{
    ASSERT_TRUE(qmtest::writeFile(folder + QStringLiteral("/inner/e.txt"), "e"));
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        ASSERT_TRUE(qmtest::writeFile(folder + QLatin1Char('/') + QLatin1String(name), name));
    ASSERT_NO_FATAL_FAILURE(start(true));

    const QList<ShortcutEntry> entries = ShortcutList::entries();
    for (const CommandSpec& spec : CommandTable::all()) {
        SCOPED_TRACE(spec.key.toStdString());
        const auto line = std::find_if(entries.begin(), entries.end(), [&](const ShortcutEntry& e) {
            return e.source == ShortcutEntry::Source::command && e.id == spec.key;
        });
        if (spec.shortcuts.isEmpty()) {
            EXPECT_EQ(line, entries.end()) << "a command without a key has no line";
            continue;
        }
        ASSERT_NE(line, entries.end()) << "a command with a key is missing";
        EXPECT_EQ(line->sequences, spec.shortcuts);
        QStringList caps;
        for (const QKeySequence& sequence : spec.shortcuts)
            caps << ShortcutList::capText(sequence);
        EXPECT_EQ(line->caps, caps);
    }
    for (const QString& placed : ShortcutList::placedCommands())
        EXPECT_NE(CommandTable::find(placed), nullptr) << placed.toStdString() << " is no command of the table";
    // The groups in order, with their counts.
    EXPECT_EQ(ShortcutList::groupTitles(entries),
              QStringList({"Everywhere", "Files", "Navigation", "Playback", "Command Center"}));
    std::map<QString, int> counts;
    for (const ShortcutEntry& entry : entries)
        ++counts[entry.group];
    EXPECT_EQ(counts["Everywhere"], 7);
    EXPECT_EQ(counts["Files"], 18);
    EXPECT_EQ(counts["Navigation"], 4);
    EXPECT_EQ(counts["Playback"], 1);
    EXPECT_EQ(counts["Command Center"], 3);

    // The pane shows them all.
    QQuickWindow* settings = openPane(QStringLiteral("shortcuts"));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(allNamed(settings->contentItem(), QStringLiteral("shortcutGroup")).size(), 5);
    QQuickItem* redo = findShown(settings->contentItem(), QStringLiteral("shortcutLine_redo"));
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(stringsOf(redo->property("caps")), QStringList({"Ctrl+Shift+Z", "Ctrl+Y"}));
    QQuickItem* trash = findShown(settings->contentItem(), QStringLiteral("shortcutLine_moveToTrash"));
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(stringsOf(trash->property("caps")), QStringList{"Delete"});
    settings->close();

    // The folder's own keys and the gestures, pressed in the main window.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    Browser& browser = Browser::shared();
    const auto keyOf = [&](const QString& id) {
        for (const ShortcutEntry& entry : entries)
            if (entry.id == id)
                return entry.sequences.value(0);
        return QKeySequence();
    };
    const auto row = [&](const char* name) {
        QQuickItem* found = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] { return (found = qmtest::findShownRow(window->contentItem(), folder + QLatin1Char('/') + QLatin1String(name))); }, 20s));
        return found;
    };
    QQuickItem* a = row("a.txt");
    QQuickItem* c = row("c.txt");
    ASSERT_TRUE(a && c);
    click(window, a);
    EXPECT_EQ(browser.selected(), QSet<QString>{folder + "/a.txt"}) << "Click";
    click(window, c, Qt::ControlModifier);
    EXPECT_EQ(browser.selected(), QSet<QString>({folder + "/a.txt", folder + "/c.txt"})) << "Ctrl-click";
    click(window, a);
    click(window, c, Qt::ShiftModifier);
    EXPECT_EQ(browser.selected(), QSet<QString>({folder + "/a.txt", folder + "/b.txt", folder + "/c.txt"})) << "Shift-click";

    click(window, a);
    QQuickItem* pane = findShown(window->contentItem(), QStringLiteral("folderPane"));
    ASSERT_NE(pane, nullptr);
    auto* paneModel = pane->property("paneModel").value<QObject*>();
    ASSERT_NE(paneModel, nullptr);
    QTest::keySequence(window, keyOf(QStringLiteral("renameInPlace")));
    EXPECT_TRUE(qmtest::waitUntil([&] { return paneModel->property("renamingPath").toString() == folder + "/a.txt"; })) << "F2";
    paneModel->setProperty("renamingPath", QString());

    click(window, a);
    const bool hidden = browser.showHidden();
    QTest::keySequence(window, keyOf(QStringLiteral("showHidden")));
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser.showHidden() != hidden; })) << "Ctrl+H";
    QTest::keySequence(window, keyOf(QStringLiteral("showHidden")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.showHidden() == hidden; }));

    QQuickItem* inner = row("inner");
    ASSERT_NE(inner, nullptr);
    click(window, inner);
    ASSERT_EQ(browser.selected(), QSet<QString>{folder + "/inner"});
    QTest::keySequence(window, keyOf(QStringLiteral("open")));
    ASSERT_TRUE(qmtest::waitUntil([&] { return browser.location() == folder + "/inner"; }, 20s)) << "Return";
    click(window, row("inner/e.txt"));
    QTest::keySequence(window, keyOf(QStringLiteral("backspace")));
    EXPECT_TRUE(qmtest::waitUntil([&] { return browser.location() == folder; }, 20s)) << "Backspace";
}

// The Privacy pane reads the index's unreadable folders, the stored files' sizes (the last-opened
// cache off the main thread; a link in its place counts as nothing) and forgets the remembered
// duplicate scan.
TEST_F(ReferencePanes, PrivacyShowsWhatTheProgramKeepsAndCannotRead)
{
    // The stored index lists two unreadable folders; it is read as the program starts.
    StorageSnapshot stored;
    stored.inaccessible = {QDir::homePath() + QStringLiteral("/zz-private"), QDir::homePath() + QStringLiteral("/Documents")};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(IndexFile::defaultPath()).absolutePath()));
    ASSERT_TRUE(IndexFile::save(IndexFile::defaultPath(), stored));
    DuplicateScanStamp stamp;
    stamp.finishedAt = 1'700'000'000;
    stamp.reclaimable = 4096;
    DuplicateScanStampStore::shared().record(stamp);
    // With indexing off no scan at launch replaces the stored snapshot the pane is to show.
    AppSettings::shared().setIndexingEnabled(false);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([] { return StorageIndex::existing() && StorageIndex::existing()->isLoaded(); }, 30s));
    // The last-opened cache as the pane finds it (written once the program runs, so no load of the
    // store meets it).
    const QString lastUsed = LastUsedStore::standardPath();
    ASSERT_FALSE(lastUsed.isEmpty());
    ASSERT_TRUE(qmtest::writeFile(lastUsed, QByteArray(3000, 'x')));

    QQuickWindow* settings = openPane(QStringLiteral("privacy"));
    ASSERT_NE(settings, nullptr);
    QList<QQuickItem*> unreadable;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (unreadable = allNamed(settings->contentItem(), QStringLiteral("privacyUnreadable"))).size() == 2; }));
    EXPECT_EQ(unreadable[0]->property("path").toString(), QDir::homePath() + QStringLiteral("/Documents")) << "the protected folders first";
    EXPECT_EQ(findShown(settings->contentItem(), QStringLiteral("privacyAllReadable")), nullptr);
    EXPECT_EQ(findShown(settings->contentItem(), QStringLiteral("privacyGrantAccess")), nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return factValue(settings, QStringLiteral("privacyLastOpened")) == ByteFormat::string(3000); }));
    EXPECT_EQ(factValue(settings, QStringLiteral("privacyIndexFile")), ByteFormat::string(StorageIndex::existing()->storeSizeOnDisk()));

    // "Forget": the stamp goes, the fact reads a dash and the button goes with it.
    QQuickItem* forget = findShown(settings->contentItem(), QStringLiteral("privacyForget"));
    ASSERT_NE(forget, nullptr);
    EXPECT_NE(factValue(settings, QStringLiteral("privacyDuplicateScan")), QStringLiteral("\u2014"));
    click(settings, forget);
    EXPECT_TRUE(qmtest::waitUntil([] { return !DuplicateScanStampStore::shared().hasStamp(); }));
    EXPECT_TRUE(qmtest::waitUntil([&] { return factValue(settings, QStringLiteral("privacyDuplicateScan")) == QStringLiteral("\u2014"); }));
    EXPECT_EQ(findShown(settings->contentItem(), QStringLiteral("privacyForget")), nullptr);
    settings->close();

    // A link where the cache would be is not followed: its size reads as nothing.
    ASSERT_TRUE(QFile::remove(lastUsed));
    ASSERT_TRUE(QFile::link(folder, lastUsed));
    EXPECT_EQ(PrivacyFacts::plainFileSize(lastUsed), 0);
    EXPECT_EQ(PrivacyFacts::plainFileSize(lastUsed + QStringLiteral(".missing")), 0);
    QFile::remove(lastUsed);
}

// A Trash row's words for each reading, and the version line's fallbacks.
TEST(ReferencePanesFacts, TrashStatesAndVersion)
{
    struct Case {
        std::optional<TrashReading::State> state;
        const char* expected;
    } cases[] = {
        {std::nullopt, "notMeasured"},
        {TrashReading::State::denied, "denied"},
        {TrashReading::State::measured, "readable"},
        {TrashReading::State::partial, "readable"},
        {TrashReading::State::unavailable, "unknown"},
    };
    for (const Case& c : cases) {
        TrashReading reading;
        if (c.state)
            reading.state = *c.state;
        EXPECT_EQ(PrivacyFacts::trashState(c.state ? &reading : nullptr), QLatin1String(c.expected));
    }
    EXPECT_EQ(AboutFacts::version(QStringLiteral("2.3"), QStringLiteral("417")), QStringLiteral("2.3 (417)"));
    EXPECT_EQ(AboutFacts::version(QString(), QString()), QStringLiteral("1.0 (1)"));
}

// Every arming switch, clicked on in the real window, arms its own kind and no other; off, and a new
// threshold, arm nothing; "More duplicates" asks nothing and arms nothing. Nothing asks the desktop
// for permission: the notification server hears no call at all while the switches go on.
TEST_F(ReferencePanes, NotificationSwitchesArmTheirKindAndAskNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    qmtest::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    AlertEnvironment::install(AlertWiring::environment(bus.client()));
    AppSettings& settings = AppSettings::shared();
    struct Case {
        const char* setting;
        std::optional<FileAlerts::Kind> kind;
    } cases[] = {
        {"alertLargeFile", FileAlerts::Kind::largeFile},       {"alertFastGrowth", FileAlerts::Kind::fastGrowth},
        {"alertOldDownloads", FileAlerts::Kind::oldDownloads}, {"alertFullTrash", FileAlerts::Kind::fullTrash},
        {"alertDupGrew", std::nullopt},                        {"alertNotOpened", FileAlerts::Kind::notOpened},
        {"alertInstallers", FileAlerts::Kind::installers},     {"alertDiskFaster", FileAlerts::Kind::diskFaster},
        {"alertCategoryGrowth", FileAlerts::Kind::categoryGrowth}, {"alertScreenshots", FileAlerts::Kind::screenshots},
        {"alertDesktopClutter", FileAlerts::Kind::desktop},    {"alertTrashSoon", FileAlerts::Kind::trashSoon},
        {"alertWeekly", FileAlerts::Kind::weekly},             {"alertNewFiles", std::nullopt},
        {"notifyJobsDone", std::nullopt},                      {"notifyDuplicateScan", std::nullopt},
        {"lowSpaceAlert", std::nullopt},
    };
    for (const Case& c : cases)
        settings.setProperty(c.setting, false);
    settings.setLowSpacePercent(1);   // the low-space check runs on "Warn me": no notice on a full disk
    QQuickWindow* sw = openPane(QStringLiteral("notifications"));
    ASSERT_NE(sw, nullptr);
    // Every arming moment set to a mark the test knows.
    const auto markAll = [] {
        for (const FileAlerts::Kind kind : FileAlerts::allKinds)
            FileAlerts::memory().set(QStringLiteral("armed:") + FileAlerts::rawValue(kind), 1.0);
    };
    const auto armed = [] {
        QStringList moved;
        for (const FileAlerts::Kind kind : FileAlerts::allKinds)
            if (FileAlerts::memory().value(QStringLiteral("armed:") + FileAlerts::rawValue(kind)) != 1.0)
                moved << FileAlerts::rawValue(kind);
        return moved;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const QString key = QLatin1String(c.setting);
        QQuickItem* toggle = findShown(sw->contentItem(), QStringLiteral("notice_") + key);
        ASSERT_NE(toggle, nullptr);
        markAll();
        click(sw, toggle);
        EXPECT_TRUE(qmtest::waitUntil([&] { return settings.property(c.setting).toBool(); }));
        EXPECT_EQ(armed(), c.kind ? QStringList{FileAlerts::rawValue(*c.kind)} : QStringList()) << "on";
        markAll();
        click(sw, toggle);
        EXPECT_TRUE(qmtest::waitUntil([&] { return !settings.property(c.setting).toBool(); }));
        EXPECT_TRUE(armed().isEmpty()) << "off";
    }
    // A new threshold while the switch is on arms nothing.
    settings.setAlertLargeFile(true);
    markAll();
    settings.setAlertLargeFileMB(10000);
    EXPECT_TRUE(armed().isEmpty());
    QQuickItem* large = findShown(sw->contentItem(), QStringLiteral("threshold_alertLargeFileMB"));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->property("currentText").toString(), QStringLiteral("10000 MB"));
    EXPECT_TRUE(bus.server.calls.isEmpty()) << "no permission asked, nothing shown";
    QQuickItem* warn = findShown(sw->contentItem(), QStringLiteral("notice_lowSpaceAlert"));
    ASSERT_NE(warn, nullptr);
    sw->close();
    AlertEnvironment::install({});
}

// "Play a sound": the program's own chime, once per notice, in front and behind; the notice shown
// behind carries no sound of the desktop's beside it.
TEST_F(ReferencePanes, PlayASoundChimesOnceInFrontAndBehind)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    qmtest::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    AlertEnvironment env = AlertWiring::environment(bus.client());
    int chimes = 0;
    bool inFront = true;
    env.playSound = [&chimes] { ++chimes; };
    env.isActive = [&inFront] { return inFront; };
    AlertEnvironment::install(env);
    AppSettings::shared().setPlayDoneSound(true);
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front ? "in front" : "behind");
        inFront = front;
        chimes = 0;
        JobAlerts::post(QStringLiteral("Copying finished"), QStringLiteral("1 item done."));
        EXPECT_EQ(chimes, 1);
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() == 1; }, 20s)) << "a banner only behind";
    EXPECT_FALSE(bus.server.calls[0].hints.contains(QStringLiteral("sound-name")));
    AppSettings::shared().setPlayDoneSound(false);
    chimes = 0;
    JobAlerts::post(QStringLiteral("Copying finished"), QStringLiteral("1 item done."));
    EXPECT_EQ(chimes, 0);
    AlertEnvironment::install({});
}
