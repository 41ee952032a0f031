#pragma once

#include "App/LaunchIntent.h"
#include "App/MainWindowModel.h"
#include "App/MenuCommands.h"
#include "App/ShellServices.h"
#include "App/Updater.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
#include <QQuickWindow>

namespace qm {

// The program's outer frame: builds the main and settings windows, runs the launch sequence,
// applies launch arguments and open requests, asks before quitting while file jobs run, and
// drains the stores' writers and flushes the index at the end.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettingsDelayMs = 1200;
    static constexpr int kMenuBarDelayMs = 3000;
    static constexpr int kThumbnailSweepDelayMs = 20000;
    // The application icons' warm-up takes one application per this many milliseconds, leaving most
    // of the thread to the first rows and frames.
    static constexpr int kIconPrefetchSpacingMs = 25;
    // It starts this long after the window's first frame: the first rows come a frame or two later,
    // and the first icon looked up reads the icon theme.
    static constexpr int kIconPrefetchDelayMs = 1000;

    // The menu commands' file actions are `files` (the application's own unless a test gives its own).
    explicit AppDelegate(ShellServices services, FileActions& files = FileActions::shared(), QObject* parent = nullptr);
    ~AppDelegate() override;

    ShellServices& services() { return m_services; }
    MainWindowModel& windowModel() { return m_model; }
    MenuCommands& commands() { return *m_commands; }
    QQmlApplicationEngine& engine() { return *m_engine; }

    // Builds the windows and runs the launch sequence for `arguments` (element 0 the program).
    bool launch(const QStringList& arguments, const QString& workingFolder);

    QQuickWindow* mainWindow() const { return m_mainWindow; }
    QQuickWindow* settingsWindow() const { return m_settingsWindow; }
    bool mainWindowShown() const { return m_mainShown; }

    // Shows the settings window; answers whether one could be shown.
    bool showSettingsWindow();
    void openMainWindow();

    // A later start's arguments, handed over by the single-instance channel.
    void handleOpenRequest(const QStringList& arguments, const QString& workingFolder);

    // Quitting: true when no job runs or the user chose "Quit Anyway".
    bool shouldTerminate();
    bool shouldTerminateAfterLastWindowClosed() const;
    void requestQuit();
    // The system asks the program to end (a termination signal): no question, the flush still runs.
    void terminateNow();
    bool quitAccepted() const { return m_quitAccepted; }
    // The final flush: pending settings, every store's writer, then the index.
    void willTerminate();

    // The question asked while jobs run; answers true for "Quit Anyway". Replaceable in tests.
    std::function<bool()> confirmQuit;
    // Ends the event loop once the quit was accepted. Replaceable in tests.
    std::function<void()> exitEventLoop;
    // Whether the desktop shows tray items. Without a tray nothing would reopen a closed window, so
    // closing the last one quits whatever the menu-bar setting says. Replaceable in tests.
    std::function<bool()> trayAvailable;

    // How a finished update check reaches the user: every outcome of a check the user started,
    // only a newer version otherwise. Replaceable in tests.
    std::function<void(const Updater::Outcome&)> showUpdateOutcome;

    // Language change: quit (with the confirmation) and start again once this process is done.
    void requestRelaunch();
    // Hands the settings window's General pane and Updates group their way to the shell.
    void installSettingsShell();
    // Hands the first run's web form its way to the flow, the language and the relaunch.
    void installOnboardingWeb();
    bool relaunchRequested() const { return m_relaunch; }
    static bool startRelaunch(const QString& program, const QStringList& arguments);

    const LaunchTarget& launchTarget() const;
    void consumeLaunchIntent();

Q_SIGNALS:
    // After "--settings": whether the settings window could be shown.
    void settingsFlagReported(bool handled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillStandInHooks();
    bool createMainWindow();
    QQuickWindow* createWindow(const QString& url);
    void prefetchApplicationIcons();
    void prefetchNext(QStringList entries, int side);
    bool menuBarEnabled() const;
    void acceptQuit();

    ShellServices m_services;
    MainWindowModel m_model;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<MenuCommands> m_commands;
    std::unique_ptr<QObject> m_actions;
    QPointer<QQuickWindow> m_mainWindow;
    QPointer<QQuickWindow> m_settingsWindow;
    bool m_mainShown = false;
    bool m_quitAccepted = false;
    bool m_terminated = false;
    bool m_relaunch = false;
};

} // namespace qm
