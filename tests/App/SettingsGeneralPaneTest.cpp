// The settings window's General pane as the program opens it (Ctrl+,): its menus and switches change
// the open folder list at once, the start page and its folder, opening at login and the update
// group, each kept in the user defaults across a restart.

#include "SettingsPaneWindow.h"

#include "App/AppLanguage.h"
#include "App/LoginItem.h"
#include "App/Updater.h"
#include "Core/Settings/SettingsCatalogue.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Window/WindowPresenter.h"
#include "Platform/Defaults.h"
#include "Platform/Paths.h"
#include "Views/SettingsView/FolderChooser.h"
#include "Views/SettingsView/GeneralPaneModel.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QRawFont>
#include <QStyleHints>
#include <QTcpServer>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class GeneralPane : public qmtest::SettingsPaneWindow {
protected:
    void SetUp() override { folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("general"))).canonicalFilePath(); }

    QQuickItem* openPane() { return SettingsPaneWindow::openPane(QStringLiteral("general"), QStringLiteral("generalPane")); }
};

} // namespace

// Sizes, dates, extensions and the double click: each choice in the pane changes the folder list
// that is open behind it at once, and all are in the user defaults' file after the quit.
TEST_F(GeneralPane, ItsChoicesChangeTheOpenFolderListAtOnce)
{
    const QString doc = folder + QStringLiteral("/report.pdf");
    ASSERT_TRUE(qmtest::writeFile(doc, QByteArray(1'500'000, 'x')));
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowModel(doc) != nullptr; }, 30s));
    const QString sizeBefore = rowText(doc, "sizeText");
    const QString dateBefore = rowText(doc, "modifiedText");
    EXPECT_EQ(rowText(doc, "displayName"), "report.pdf");
    shoot(QStringLiteral("general-list-before"));

    ASSERT_NE(openPane(), nullptr);
    pick(QStringLiteral("choice_sizeUnits"), 1);
    EXPECT_EQ(AppSettings::shared().sizeUnits(), SizeUnits::binary);
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowText(doc, "sizeText") != sizeBefore; })) << sizeBefore.toStdString();
    pick(QStringLiteral("choice_dateStyle"), 1);
    EXPECT_EQ(AppSettings::shared().dateStyle(), DateStyle::absolute);
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowText(doc, "modifiedText") != dateBefore; })) << dateBefore.toStdString();
    click(QStringLiteral("switch_showExtensions"));
    EXPECT_FALSE(AppSettings::shared().showExtensions());
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowText(doc, "displayName") == "report"; })) << rowText(doc, "displayName").toStdString();
    shoot(QStringLiteral("general-list-after"));

    // A double click on the document: first the preview, then, with "Show details", the control panel.
    ASSERT_NO_FATAL_FAILURE(closeSettings());
    WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
    const auto doubleClick = [&] {
        QQuickItem* row = qmtest::findShownRow(window->contentItem(), doc);
        ASSERT_NE(row, nullptr);
        QTest::mouseDClick(window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    };
    ASSERT_NO_FATAL_FAILURE(doubleClick());
    EXPECT_TRUE(qmtest::waitUntil([&] { return presenter.previewItem().has_value(); }));
    EXPECT_FALSE(ControlPanelStore::shared().isOpen());
    presenter.setPreviewItem(std::nullopt);
    ASSERT_NE(openPane(), nullptr);
    pick(QStringLiteral("choice_doubleClickAction"), 2);
    EXPECT_EQ(AppSettings::shared().doubleClickAction(), DoubleClickAction::inspect);
    ASSERT_NO_FATAL_FAILURE(closeSettings());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);   // not a third click
    ASSERT_NO_FATAL_FAILURE(doubleClick());
    EXPECT_TRUE(qmtest::waitUntil([&] { return ControlPanelStore::shared().isOpen(); }));
    EXPECT_FALSE(presenter.previewItem().has_value());

    const QString file = Defaults::shared().filePath();
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Quillmoor/defaults.plist"))) << file.toStdString();
    quit();
    const Defaults stored(file);
    for (const SettingId id : {SettingId::sizeUnits, SettingId::dateStyle, SettingId::showExtensions, SettingId::doubleClickAction}) {
        const SettingEntry& entry = SettingsCatalogue::entry(id);
        EXPECT_TRUE(stored.contains(QString::fromLatin1(entry.key))) << entry.key;
    }
    EXPECT_EQ(stored.boolValue(QStringLiteral("QVR.settings.showExtensions")), false);
}

// "Open to": the three choices over the two start settings (Dashboard leaves the last-folder one
// alone), "Start in" only for a chosen folder, whose "Choose…" starts in the stored folder; all of it
// holds across a restart.
TEST_F(GeneralPane, TheStartPageAndItsFolderHoldAcrossARestart)
{
    AppSettings::shared().setRestoreLastFolder(true);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(), nullptr);
    EXPECT_EQ(control(QStringLiteral("startPageMenu"))->property("currentIndex").toInt(), 1);
    EXPECT_EQ(control(QStringLiteral("startInRow")), nullptr);

    pick(QStringLiteral("startPageMenu"), 2);
    EXPECT_FALSE(AppSettings::shared().openDashboardOnLaunch());
    EXPECT_FALSE(AppSettings::shared().restoreLastFolder());
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("startInRow")) != nullptr; }));

    const QString chosen = QFileInfo(qmtest::makeTempDir(QStringLiteral("start here"))).canonicalFilePath();
    const QString before = AppSettings::shared().startupFolder();
    QStringList startedIn;
    FolderChooser::shared().setAskOne([&](const QString&, const QString& startIn, FolderChooser::Done done) {
        startedIn << startIn;
        done(startedIn.size() == 1 ? QStringList() : QStringList{chosen});   // the first is cancelled
    });
    click(QStringLiteral("chooseStartFolder"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return startedIn.size() == 1 && !FolderChooser::shared().asking(); }));
    EXPECT_EQ(AppSettings::shared().startupFolder(), before) << "cancelled: nothing changes";
    click(QStringLiteral("chooseStartFolder"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return AppSettings::shared().startupFolder() == chosen; }));
    EXPECT_EQ(startedIn, QStringList({before, before}));
    QQuickItem* startIn = control(QStringLiteral("startInRow"));
    ASSERT_NE(startIn, nullptr);
    EXPECT_EQ(startIn->property("detail").toString(), chosen);

    // Up through "Last folder" to "Dashboard": the dashboard leaves the last-folder setting as the
    // step before left it; back down to the chosen folder turns it off again.
    pick(QStringLiteral("startPageMenu"), 0);
    EXPECT_TRUE(AppSettings::shared().openDashboardOnLaunch());
    EXPECT_TRUE(AppSettings::shared().restoreLastFolder());
    EXPECT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("startInRow")) == nullptr; }));
    pick(QStringLiteral("startPageMenu"), 2);
    EXPECT_FALSE(AppSettings::shared().openDashboardOnLaunch());
    EXPECT_FALSE(AppSettings::shared().restoreLastFolder());

    const QString file = Defaults::shared().filePath();
    quit();
    const Defaults stored(file);
    EXPECT_EQ(stored.boolValue(QStringLiteral("QVR.settings.restoreFolder")), false);
    EXPECT_EQ(stored.stringValue(QStringLiteral("QVR.settings.startupFolder")), chosen);

    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(), nullptr);
    EXPECT_EQ(control(QStringLiteral("startPageMenu"))->property("currentIndex").toInt(), 2);
    ASSERT_NE(control(QStringLiteral("startInRow")), nullptr);
    EXPECT_EQ(control(QStringLiteral("startInRow"))->property("detail").toString(), chosen);
}

// "Open at login" writes the desktop's autostart entry for this program and removes it again; where
// the entry cannot be written, the switch settles back on off.
TEST_F(GeneralPane, OpenAtLoginFollowsTheAutostartEntry)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(), nullptr);
    const QString entry = LoginItem::entryPath();
    QQuickItem* toggle = control(QStringLiteral("openAtLogin"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->property("checked").toBool());

    click(QStringLiteral("openAtLogin"));
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(qmtest::readFile(entry).contains(QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName())));
    EXPECT_TRUE(toggle->property("checked").toBool());
    click(QStringLiteral("openAtLogin"));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(toggle->property("checked").toBool());

    // A file where the autostart folder belongs: the entry cannot be written and the switch says so.
    const QString autostart = QFileInfo(entry).absolutePath();
    ASSERT_TRUE(QDir(autostart).removeRecursively());
    ASSERT_TRUE(qmtest::writeFile(autostart, "not a folder"));
    click(QStringLiteral("openAtLogin"));
    EXPECT_FALSE(toggle->property("checked").toBool());
    EXPECT_FALSE(LoginItem::isEnabled());
    QFile::remove(autostart);
}

// The entry written for a program kept in a folder named like a command runs that program, and
// nothing of its name is run as a command.
TEST(LoginEntry, RunsTheProgramFromAFolderNamedLikeACommand)
{
    const QString root = qmtest::makeTempDir(QStringLiteral("login"));
    const QString program = root + QStringLiteral("/a b$(touch x)/quillmoor");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).absolutePath()));
    const QString ran = root + QStringLiteral("/ran");
    ASSERT_TRUE(qmtest::writeFile(program, "#!/bin/sh\ntouch \"$(dirname \"$0\")/../ran\"\n"));
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(LoginItem::set(true, program));
    QString exec;
    for (const QString& line : QString::fromUtf8(qmtest::readFile(LoginItem::entryPath())).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Exec=")))
            exec = line.mid(5);
    // The desktop reads the value's string escapes, then runs it as a quoted command line: a shell
    // given the unescaped value does the same.
    QString unescaped = exec;
    unescaped.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    QProcess shell;
    shell.setWorkingDirectory(root);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), unescaped});
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_TRUE(QFile::exists(ran)) << exec.toStdString();
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/x")));
    EXPECT_FALSE(QFile::exists(QFileInfo(program).absolutePath() + QStringLiteral("/x")));
    EXPECT_FALSE(LoginItem::set(false, program));
}

// Updates: with no feed set up (the default) "Check Now" is off and the row says why; with one set
// up, the row shows the check's end and outcome once it has ended, not the date from before it.
// The interval menu shows a stored interval of three days as no choice and keeps it until one is
// picked; all of it is kept beside the feed in the user defaults.
TEST_F(GeneralPane, TheUpdatesGroupShowsTheCheckWhenItEnds)
{
    Updater::resetShared();
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(), nullptr);
    QQuickItem* checkNow = control(QStringLiteral("updatesCheckNow"));
    ASSERT_NE(checkNow, nullptr);
    EXPECT_FALSE(checkNow->isEnabled());
    QQuickItem* group = control(QStringLiteral("updatesGroup"));
    const auto lastChecked = [&] {
        QQuickItem* row = qmtest::findShownWhere(group, [](QQuickItem* i) {
            return i->property("title").toString() == QLatin1String("Last checked");
        });
        return row ? row->property("detail").toString() : QString();
    };
    EXPECT_EQ(lastChecked(), "Update checks are not set up in this build.");
    quit();

    // A feed on this machine that nobody serves: the check ends at once, unanswered.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    Defaults::shared().setValue(Updater::feedKey, QStringLiteral("http://127.0.0.1:%1/feed").arg(port));
    Defaults::shared().setValue(Updater::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    Defaults::shared().setValue(Updater::automaticKey, true);
    Defaults::shared().setValue(Updater::intervalKey, 3 * 86'400);
    Updater::resetShared();
    ASSERT_NO_FATAL_FAILURE(start(true));
    // The outcome's message box would wait for a person; the row is what is looked at here.
    int told = 0;
    delegate->showUpdateOutcome = [&](const Updater::Outcome&) { ++told; };
    ASSERT_NE(openPane(), nullptr);
    group = control(QStringLiteral("updatesGroup"));
    EXPECT_EQ(lastChecked(), "Never");
    QQuickItem* interval = control(QStringLiteral("updatesInterval"));
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->property("currentIndex").toInt(), -1);
    EXPECT_EQ(Updater::shared().checkInterval(), 3 * 86'400) << "shown, never rewritten";

    click(QStringLiteral("updatesCheckNow"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return Updater::shared().lastCheck().isValid() && !Updater::shared().checking(); }, 30s));
    EXPECT_TRUE(qmtest::waitUntil([&] { return lastChecked().endsWith("The update server could not be reached."); }))
        << lastChecked().toStdString();
    EXPECT_NE(lastChecked(), "Never");
    EXPECT_EQ(told, 1);

    pick(QStringLiteral("updatesInterval"), 1);
    EXPECT_EQ(Updater::shared().checkInterval(), 7 * 86'400);
    click(QStringLiteral("updatesAutomatic"));
    EXPECT_FALSE(Updater::shared().automaticChecks());
    EXPECT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("updatesInterval")) == nullptr; }));

    // Kept beside the feed, and a reset of the settings leaves them.
    AppSettings::shared().resetAll();
    Defaults::shared().flush();
    const Defaults stored(Defaults::shared().filePath());
    EXPECT_EQ(stored.integerValue(Updater::intervalKey), 7 * 86'400);
    EXPECT_EQ(stored.boolValue(Updater::automaticKey), false);
    EXPECT_TRUE(stored.realValue(Updater::lastCheckKey).has_value());
    quit();
    for (const QString& key : {Updater::feedKey, Updater::publicKeyKey, Updater::automaticKey, Updater::intervalKey, Updater::lastCheckKey})
        Defaults::shared().remove(key);
    Updater::resetShared();
}

// The language menu: the override is stored at each pick, the restart row shows while the pick
// differs from the language the pane opened with, and "Restart Now" asks for the quit that starts
// the program again (the row stays: the program still runs in the old language until then).
TEST_F(GeneralPane, PickingALanguageOffersTheRestart)
{
    AppLanguage::choose(std::nullopt);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(), nullptr);
    QQuickItem* menu = control(QStringLiteral("languageMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->property("currentIndex").toInt(), 0);
    EXPECT_EQ(menu->property("displayText").toString(), QString::fromUtf8("🌐  System default"));
    EXPECT_EQ(control(QStringLiteral("restartRow")), nullptr);

    pick(QStringLiteral("languageMenu"), 3);   // past the rule: English, then Svenska
    EXPECT_EQ(AppLanguage::chosen(), QStringLiteral("sv"));
    EXPECT_EQ(menu->property("displayText").toString(), QString::fromUtf8("🇸🇪  Svenska"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("restartRow")) != nullptr; }));
    pick(QStringLiteral("languageMenu"), 0);
    EXPECT_EQ(AppLanguage::chosen(), std::nullopt);
    EXPECT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("restartRow")) == nullptr; }));

    pick(QStringLiteral("languageMenu"), 2);
    EXPECT_EQ(AppLanguage::chosen(), QStringLiteral("en"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("restartNow")) != nullptr; }));
    EXPECT_FALSE(delegate->relaunchRequested());
    click(QStringLiteral("restartNow"));
    EXPECT_TRUE(delegate->relaunchRequested());
    EXPECT_NE(control(QStringLiteral("restartRow")), nullptr);
    AppLanguage::choose(std::nullopt);
}

// What the language menu shows for what is stored: a regional variant of a listed code as that
// language, an unknown code or a path as "System default"; and the start loads nothing for those.
TEST_F(GeneralPane, TheLanguageMenuReadsTheStoredOverride)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    struct Case {
        QVariant stored;
        QString shown;   // the menu's code
    };
    const std::vector<Case> cases = {
        {QVariant(), QString()},
        {QVariantList{QStringLiteral("pt-BR")}, QStringLiteral("pt")},
        {QVariantList{QStringLiteral("xx")}, QString()},
        {QVariantList{QStringLiteral("../x")}, QString()},
        {QVariantList{QStringLiteral("zh-Hans")}, QStringLiteral("zh-Hans")},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Defaults::shared().setValue(AppLanguage::preferenceKey(), c.stored);
        GeneralPaneModel pane;
        EXPECT_EQ(pane.language(), c.shown);
        EXPECT_FALSE(pane.restartShown());
        const QVariantList entries = pane.languages();
        ASSERT_EQ(entries.size(), 34);   // "System default", the rule, 32 languages
        bool found = false;
        for (const QVariant& entry : entries)
            found = found || entry.toMap().value("code").toString() == c.shown;
        EXPECT_TRUE(found);
        if (c.shown.isEmpty()) {
            AppLanguage::applyAtStart(*QCoreApplication::instance());
            EXPECT_EQ(QLocale(), before) << "nothing applied";
        }
    }
    EXPECT_EQ(GeneralPaneModel().languages()[8].toMap().value("label").toString(), QString::fromUtf8("🇵🇹  Português"));
    Defaults::shared().remove(AppLanguage::preferenceKey());
}

// Every character of the language menu's entries (the globe, the flags, the names in their own
// scripts) is drawn by a font the program can find, so no entry shows an empty box for a glyph.
TEST_F(GeneralPane, TheLanguageMenuHasAFontForEveryCharacter)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QList<QRawFont> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.append(QRawFont::fromFont(QFont(family)));
    for (const QVariant& entry : GeneralPaneModel().languages()) {
        const QString label = entry.toMap().value("label").toString();
        for (const char32_t c : label.toUcs4()) {
            if (QChar::isSpace(c))
                continue;
            const bool drawn = std::any_of(fonts.cbegin(), fonts.cend(), [&](const QRawFont& f) { return f.supportsCharacter(c); });
            EXPECT_TRUE(drawn) << label.toStdString() << ": U+" << std::hex << uint(c);
        }
    }
}
