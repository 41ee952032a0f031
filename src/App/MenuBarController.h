#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

#include <QQuickWindow>
class QSystemTrayIcon;
class QMenu;

namespace qm {

// The tray item and its panel. A left click drops the panel under the item (or at the top right of
// the screen where the tray tells no position); a right click offers "Open Quillmoor", "Settings…"
// and "Quit Quillmoor". The panel closes on a second click, Escape, or when it loses focus.
class MenuBarController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool installed READ isInstalled NOTIFY installedChanged)
    Q_PROPERTY(bool panelOpen READ isPanelOpen NOTIFY panelOpenChanged)
public:
    static MenuBarController& shared();
    static void resetShared();
    MenuBarController();
    ~MenuBarController() override;

    static constexpr int kPanelWidth = 1030;
    static constexpr int kPanelMaxHeight = 860;
    // The panel's place for a tray item at `button` on a screen whose free area is `area`
    // (y grows downward): centred under the item, 8 px inside the area's edges.
    static QRect panelGeometry(const QRect& button, const QRect& area);
    // The drawn tray icon (a drive under a quill), used where no brand mark is at hand.
    static QIcon icon();

    // The pieces the controller drives, supplied by the application.
    struct Hooks {
        std::function<QQuickWindow*()> createPanel;       // a frameless panel window, not shown
        std::function<bool()> mainWindowShown;             // the main window's content has been shown once
        std::function<void()> openMainWindow;
        std::function<void()> openSettings;
        std::function<void()> quit;                        // goes through the quit confirmation
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks& hooks() const { return m_hooks; }

    void setEnabled(bool enabled);
    bool isInstalled() const { return m_installed; }
    bool isPanelOpen() const;
    QQuickWindow* panel() const;
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    Q_INVOKABLE void show();
    // A click on the item: the left button toggles the panel; the right one closes it first.
    void pressed(bool rightButton);
    Q_INVOKABLE void openMainWindow();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();

public Q_SLOTS:
    void close(bool animated = true);

Q_SIGNALS:
    void installedChanged();
    void panelOpenChanged();

private:
    void install();
    void uninstall();
    QRect buttonRect() const;

    Hooks m_hooks;
    bool m_installed = false;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QPointer<QQuickWindow> m_panel;
    QList<QPointer<QQuickWindow>> m_fading;   // closed panels still fading out
};

} // namespace qm
