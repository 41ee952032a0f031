#include "App/AppDelegate.h"

#include "App/AppInfo.h"
#include "App/AppLanguage.h"
#include "App/LoginItem.h"
#include "App/KeyWindowTracker.h"
#include "App/MenuBarController.h"
#include "App/ShellActions.h"
#include "App/Updater.h"
#include "App/WindowFit.h"
#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/SymbolTable.h"
#include "Views/OnboardingWeb/OnboardingWebHost.h"
#include "Views/SettingsView/GeneralPaneModel.h"
#include "Views/Shell/Support.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace qm {

namespace {
const QString kMainWindowUrl = QStringLiteral("qrc:/Quillmoor/Main.qml");

bool askBeforeQuitting()
{
    // Without the widget application there is nobody to ask: the work goes on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setText(AppDelegate::tr("Files are still being processed"));
    box.setInformativeText(
        AppDelegate::tr("If you quit now, the work stops where it is and half-finished files may be left behind."));
    QPushButton* keep = box.addButton(AppDelegate::tr("Keep Working"), QMessageBox::RejectRole);
    QPushButton* quit = box.addButton(AppDelegate::tr("Quit Anyway"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keep);
    box.exec();
    return box.clickedButton() == quit;
}

void tellUpdateOutcome(const Updater::Outcome& outcome)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    using Status = UpdateFeed::Status;
    QMessageBox box;
    box.setWindowTitle(AppDelegate::tr("Software Update"));
    QPushButton* download = nullptr;
    if (outcome.networkError) {
        box.setIcon(QMessageBox::Warning);
        box.setText(AppDelegate::tr("The update check could not reach the update server."));
        box.setInformativeText(outcome.errorText);
    } else {
        switch (outcome.result.status) {
        case Status::Available:
            box.setIcon(QMessageBox::Information);
            box.setText(AppDelegate::tr("Quillmoor %1 is available.").arg(outcome.result.version.toString()));
            box.setInformativeText(outcome.result.notes);
            download = box.addButton(AppDelegate::tr("Open Download Page"), QMessageBox::AcceptRole);
            break;
        case Status::UpToDate:
            box.setIcon(QMessageBox::Information);
            box.setText(AppDelegate::tr("Quillmoor is up to date."));
            break;
        case Status::BadSignature:
        case Status::Malformed:
        case Status::NoKey:
            box.setIcon(QMessageBox::Warning);
            box.setText(AppDelegate::tr("The update information could not be verified, so it was ignored."));
            break;
        }
    }
    box.addButton(QMessageBox::Close);
    box.exec();
    if (download && box.clickedButton() == download)
        QDesktopServices::openUrl(outcome.result.page);
}

} // namespace

AppDelegate::AppDelegate(ShellServices services, FileActions& files, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
    // The module "Quillmoor" lies in the program's resources; its QML types in subfolders (the theme's
    // components) resolve through its qmldir there.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    registerShellQmlTypes();
    // The symbols' font joins the font database before any window exists: a font added later (when
    // the first symbol is made) has every window lay out all of its text again at its next frame.
    SymbolTable::shared();
    confirmQuit = askBeforeQuitting;
    // exit() rather than quit(): the windows are not asked again whether they may close.
    exitEventLoop = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
    trayAvailable = [] {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable();
    };
    showUpdateOutcome = tellUpdateOutcome;
    fillStandInHooks();
    if (m_services.bindWindowModel)
        m_services.bindWindowModel(m_model);
    MenuCommands::AppActions actions;
    actions.checkForUpdates = [] { Updater::shared().checkForUpdates(true); };
    actions.canCheckForUpdates = [] { return Updater::shared().canCheckForUpdates(); };
    actions.openSettings = [this] { showSettingsWindow(); };
    actions.quit = [this] { requestQuit(); };
    actions.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    m_commands = std::make_unique<MenuCommands>(m_services, std::move(actions), files);
    connect(&m_model, &MainWindowModel::changed, m_commands.get(), &MenuCommands::refresh);

    MenuBarController::Hooks hooks;
    hooks.createPanel = [this] { return createWindow(QStringLiteral("qrc:/Quillmoor/Shell/MenuBarPanel.qml")); };
    hooks.mainWindowShown = [this] { return m_mainShown; };
    hooks.openMainWindow = [this] { openMainWindow(); };
    hooks.openSettings = [this] { showSettingsWindow(); };
    hooks.quit = [this] { requestQuit(); };
    MenuBarController::shared().setHooks(std::move(hooks));

    QQmlContext* context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("shellCommands"), m_commands.get());
    context->setContextProperty(QStringLiteral("mainModel"), &m_model);
    context->setContextProperty(QStringLiteral("windowBrowser"),
                                m_services.windowBrowser ? m_services.windowBrowser() : nullptr);
    context->setContextProperty(QStringLiteral("menuBarController"), &MenuBarController::shared());
    m_actions = std::make_unique<ShellActions>(*this);
    context->setContextProperty(QStringLiteral("shellActions"), m_actions.get());
    installSettingsShell();
    installOnboardingWeb();
    connect(&Updater::shared(), &Updater::checkFinished, this, [this] {
        const Updater::Outcome& outcome = Updater::shared().lastOutcome();
        const bool newer = !outcome.networkError && outcome.result.status == UpdateFeed::Status::Available;
        if ((outcome.userInitiated || newer) && showUpdateOutcome)
            showUpdateOutcome(outcome);
    });

    QGuiApplication::setQuitOnLastWindowClosed(false);   // the delegate decides, see eventFilter()
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);

    auto& intent = LaunchIntent::shared();
    connect(&intent, &LaunchIntent::pendingChanged, this, [this] {
        if (!LaunchIntent::shared().pending().isEmpty())
            consumeLaunchIntent();
    });
    connect(&intent, &LaunchIntent::opensStorageChanged, this, [this] {
        if (LaunchIntent::shared().opensStorage())
            consumeLaunchIntent();
    });
    connect(&intent, &LaunchIntent::opensCollectionChanged, this, [this] {
        if (LaunchIntent::shared().opensCollection())
            consumeLaunchIntent();
    });
}

void AppDelegate::installSettingsShell()
{
    // The settings window's General and Updates groups reach the shell through these.
    UpdateChecks::install(&Updater::shared());
    GeneralPaneModel::Shell shell;
    shell.languages = [] {
        QList<GeneralPaneModel::Language> list;
        for (const AppLanguage::Language& language : AppLanguage::all())
            list.append({language.code, language.name, AppLanguage::flag(language.code)});
        return list;
    };
    shell.chosenLanguage = [] { return AppLanguage::chosen(); };
    shell.chooseLanguage = [](const std::optional<QString>& code) { AppLanguage::choose(code); };
    shell.relaunch = [this] { requestRelaunch(); };
    shell.opensAtLogin = [] { return LoginItem::isEnabled(); };
    shell.setOpensAtLogin = [](bool on) {
        LoginItem::set(on);
        return LoginItem::isEnabled();
    };
    shell.trayAvailable = [this] { return trayAvailable && trayAvailable(); };
    GeneralPaneModel::setShell(std::move(shell));
}

void AppDelegate::installOnboardingWeb()
{
    // The web form of the first run reaches the flow and the interface language through these.
    OnboardingWebBridge::Host hooks;
    hooks.step = [] { return OnboardingFlow::shared().stepIndex(); };
    hooks.land = [](int step) { OnboardingFlow::shared().landOn(step); };
    hooks.finish = [] { OnboardingFlow::shared().finish(); };
    // A page given up hands over to the native pages at the step it had reached.
    hooks.webFailed = [] { OnboardingFlow::shared().setWebFailed(true); };
    hooks.languages = [] {
        QList<OnboardingWebBridge::Language> list;
        for (const AppLanguage::Language& language : AppLanguage::all())
            list.append({language.code, language.name, AppLanguage::flag(language.code)});
        return list;
    };
    hooks.language = [] { return AppLanguage::chosen().value_or(AppLanguage::inUse()); };
    hooks.chooseLanguage = [this](const QString& code) {
        AppLanguage::choose(code);
        requestRelaunch();
    };
    OnboardingWebHost::shared().setHooks(std::move(hooks));
}

AppDelegate::~AppDelegate()
{
    OnboardingWebHost::shared().setHooks({});
    GeneralPaneModel::setShell({});
    MenuBarController::shared().setEnabled(false);
    MenuBarController::shared().setHooks({});
    delete m_settingsWindow.data();
    delete m_mainWindow.data();
}

void AppDelegate::fillStandInHooks()
{
    // Where the browser is not wired yet, the window model keeps what the window shows.
    ShellServices& s = m_services;
    if (!s.showStorage)
        s.showStorage = [this] { m_model.setShowStorage(true); };
    if (!s.showDashboard)
        s.showDashboard = [this] {
            m_model.setShowDuplicates(false);
            m_model.setShowStorage(true);
        };
    if (!s.navigate)
        s.navigate = [this](const QString& folder) {
            m_model.setShowStorage(false);
            m_model.setShowDuplicates(false);
            m_model.setLocation(folder);
            m_model.setSelectedPath(QString());
        };
    if (!s.revealInApp)
        s.revealInApp = [this](const QString& file) {
            const QFileInfo info(file);
            m_model.setShowStorage(false);
            m_model.setShowDuplicates(false);
            m_model.setLocation(info.absolutePath());
            m_model.setSelectedPath(info.absoluteFilePath());
            return true;
        };
    if (!s.showMissing)
        s.showMissing = [this](const QString& path) { m_model.setMissingPath(path); };
    if (!s.selectedPaths)
        s.selectedPaths = [this] {
            return m_model.selectedPath().isEmpty() ? QStringList() : QStringList{m_model.selectedPath()};
        };
    const auto read = s.readInputs;
    s.readInputs = [this, read](CommandInputs& in) {
        if (read) {
            read(in);
            return;
        }
        in.showStorage = m_model.showStorage();
        in.showDuplicates = m_model.showDuplicates();
        in.hasSelection = !m_model.selectedPath().isEmpty();
        in.canReceiveFiles = !m_model.showStorage() && !m_model.showDuplicates() && !m_model.location().isEmpty();
    };
}

QQuickWindow* AppDelegate::createWindow(const QString& url)
{
    QQmlComponent component(m_engine.get(), QUrl(url));
    QObject* object = component.create();
    if (!object) {
        qWarning("%s", qPrintable(component.errorString()));
        return nullptr;
    }
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
        delete object;
        return nullptr;
    }
    return window;
}

bool AppDelegate::createMainWindow()
{
    if (m_mainWindow)
        return true;
    m_mainWindow = createWindow(kMainWindowUrl);
    if (!m_mainWindow)
        return false;
    WindowFit::attach(*m_mainWindow);
    m_mainWindow->installEventFilter(this);
    KeyWindowTracker::shared().registerWindow(m_mainWindow);
    m_commands->bindShortcuts(m_mainWindow);
    return true;
}

bool AppDelegate::menuBarEnabled() const
{
    return m_services.menuBarEnabled ? m_services.menuBarEnabled() : true;
}

bool AppDelegate::launch(const QStringList& arguments, const QString& workingFolder)
{
    const auto call = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    // The launch arguments come first and what they ask of the browser is applied before the window
    // is built (nobody sees the window before the event loop runs, so it still opens on them): a
    // folder named on the command line is the browser's first listing, read while the window is
    // made, and the start folder is recorded in the history but not listed.
    const LaunchArguments args = LaunchArguments::parse(arguments, workingFolder, QDir::homePath());
    LaunchIntent::shared().apply(args);
    LaunchIntent::shared().consume(launchTarget());
    call(m_services.listFirstFolder);
    if (!createMainWindow())
        return false;

    // 1-3: background services that live for the whole process.
    call(m_services.startSettingsSync);
    Updater::shared();
    call(m_services.startTrashAutoEmptying);
    call(m_services.sweepTransferLeftovers);

    // 4: the launch arguments' timed requests.
    if (args.settings) {
        QTimer::singleShot(kSettingsDelayMs, this, [this] {
            const bool handled = showSettingsWindow();
            std::fprintf(stderr, "settings flag: %s\n", handled ? "true" : "false");
            std::fflush(stderr);
            Q_EMIT settingsFlagReported(handled);
        });
    }

    // 5-6: icon warm-up and the thumbnail sweep. The warm-up is work of low priority on this thread:
    // it starts a while after the window has shown its first frame, so it never delays that frame
    // nor the first rows.
    connect(
        m_mainWindow, &QQuickWindow::frameSwapped, this,
        [this] { QTimer::singleShot(kIconPrefetchDelayMs, this, &AppDelegate::prefetchApplicationIcons); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (m_services.sweepThumbnails)
        QTimer::singleShot(kThumbnailSweepDelayMs, this, [this] { m_services.sweepThumbnails(); });

    // 7-8: the first window, styled by its own content.
    openMainWindow();
    m_mainShown = true;
    call(m_services.mainWindowShown);
    consumeLaunchIntent();

    // 9-11: the menu-bar item, the folder watch, and the panel asked for by "--menubar".
    MenuBarController::shared().setEnabled(menuBarEnabled());
    call(m_services.reconfigureFolderWatch);
    if (args.menubar)
        QTimer::singleShot(kMenuBarDelayMs, this, [] { MenuBarController::shared().show(); });
    return true;
}

void AppDelegate::prefetchApplicationIcons()
{
    if (!m_services.prefetchIcon)
        return;
    const int side = m_services.rowIconSide ? m_services.rowIconSide() : 36;
    QStringList entries;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
            // Exact suffix, as the desktop's own launcher reads them.
            if (name.endsWith(QLatin1String(".desktop")))
                entries.append(dir.filePath(name));
        }
    }
    prefetchNext(entries, side);
}

void AppDelegate::prefetchNext(QStringList entries, int side)
{
    if (entries.isEmpty() || !m_services.prefetchIcon)
        return;
    const QString entry = entries.takeFirst();
    m_services.prefetchIcon(entry, 74);
    m_services.prefetchIcon(entry, side);
    // One application at a time, spaced, so the interface stays responsive.
    QTimer::singleShot(kIconPrefetchSpacingMs, this, [this, entries, side] { prefetchNext(entries, side); });
}

void AppDelegate::openMainWindow()
{
    if (!m_mainWindow && !createMainWindow())
        return;
    if (m_mainWindow->windowStates() & Qt::WindowMinimized)
        m_mainWindow->setWindowStates(m_mainWindow->windowStates() & ~Qt::WindowMinimized);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}

bool AppDelegate::showSettingsWindow()
{
    MenuBarController::shared().close(false);
    if (!m_settingsWindow) {
        m_settingsWindow = createWindow(QStringLiteral("qrc:/Quillmoor/Shell/SettingsWindow.qml"));
        if (!m_settingsWindow)
            return false;
        WindowFit::attach(*m_settingsWindow);
        m_settingsWindow->installEventFilter(this);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->requestActivate();
    return true;
}

const LaunchTarget& AppDelegate::launchTarget() const { return m_services; }

void AppDelegate::consumeLaunchIntent()
{
    // A request that arrives before the window exists stays parked until it is shown.
    if (!m_mainShown)
        return;
    LaunchIntent::shared().consume(launchTarget());
}

void AppDelegate::handleOpenRequest(const QStringList& arguments, const QString& workingFolder)
{
    const LaunchArguments args = LaunchArguments::parse(arguments, workingFolder, QDir::homePath());
    openMainWindow();
    LaunchIntent::shared().apply(args);
    if (args.settings)
        showSettingsWindow();
    if (args.menubar)
        MenuBarController::shared().show();
}

bool AppDelegate::shouldTerminate()
{
    const int jobs = m_services.activeJobCount ? m_services.activeJobCount() : 0;
    if (jobs <= 0)
        return true;
    return confirmQuit && confirmQuit();
}

bool AppDelegate::shouldTerminateAfterLastWindowClosed() const
{
    return !menuBarEnabled() || !trayAvailable || !trayAvailable();
}

void AppDelegate::requestQuit()
{
    if (m_quitAccepted)
        return;
    MenuBarController::shared().close(false);
    if (!shouldTerminate()) {
        m_relaunch = false;   // the user keeps working: no second copy starts later
        return;
    }
    acceptQuit();
}

void AppDelegate::acceptQuit()
{
    m_quitAccepted = true;
    if (exitEventLoop)
        exitEventLoop();
}

void AppDelegate::terminateNow()
{
    if (m_quitAccepted)
        return;
    m_relaunch = false;
    acceptQuit();
}

void AppDelegate::requestRelaunch()
{
    m_relaunch = true;
    requestQuit();
}

bool AppDelegate::startRelaunch(const QString& program, const QStringList& arguments)
{
    // An argument vector, never a shell line.
    return QProcess::startDetached(program, arguments);
}

void AppDelegate::willTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_services.flushSettings)
        m_services.flushSettings();
    if (m_services.drainWriters)
        m_services.drainWriters();
    if (m_services.flushIndex)
        m_services.flushIndex();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || m_quitAccepted)
        return QObject::eventFilter(watched, event);
    auto* closing = qobject_cast<QWindow*>(watched);
    // A main window that goes ends what ran over it (the tour puts the window back first).
    const auto windowGoes = [this, closing] {
        if (m_services.mainWindowClosing && KeyWindowTracker::shared().mainWindows().contains(closing))
            m_services.mainWindowClosing();
    };
    bool othersVisible = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The tray panel (a tool window), menus and tooltips do not keep the program open.
        const Qt::WindowType type = window->type();
        if (window != closing && window->isVisible() && type != Qt::Tool && type != Qt::Popup
            && type != Qt::ToolTip && window->transientParent() == nullptr)
            othersVisible = true;
    }
    if (othersVisible || !shouldTerminateAfterLastWindowClosed()) {
        windowGoes();
        return QObject::eventFilter(watched, event);   // the window goes; the process stays
    }
    // The last window closes with the menu-bar item off or no tray to hold it: that is a quit, and
    // it asks first.
    if (!shouldTerminate()) {
        event->ignore();
        return true;
    }
    windowGoes();
    acceptQuit();
    return QObject::eventFilter(watched, event);
}

} // namespace qm

#include "moc_AppDelegate.cpp"
