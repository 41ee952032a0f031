/*
 * Puts an item in the system tray and runs the panel window that drops from it. A click reaches
 * pressed(), which opens the panel through show() or dismisses it through close(); the menu
 * entries close it at once and then call a hook. m_panel holds just the current panel: close()
 * clears it before the window is gone and keeps a fading one in m_fading, so a new panel can open
 * during the fade. The hooks must be set and install() must have run before show() does anything.
 */
#include "App/MenuBarController.h"

#include "App/SharedInstance.h"

#include "App/AppInfo.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {
constexpr int kEdge = 8;

QPixmap drawIcon(int side)
{
    // The shapes are laid out on a grid of 22 units and scaled by s. At side 44, s is 2 and the
    // body lands at (4, 22) with a size of 36 by 16.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side / 22.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xe8, 0xee));
    // Drive body with its status light, and a quill across it.
    p.drawRoundedRect(QRectF(2 * s, 11 * s, 18 * s, 8 * s), 2 * s, 2 * s);
    p.setBrush(QColor(0x2a, 0xd1, 0x8e));
    p.drawEllipse(QPointF(16.5 * s, 15 * s), 1.2 * s, 1.2 * s);
    QPainterPath quill;
    quill.moveTo(5 * s, 10 * s);
    quill.cubicTo(8 * s, 4 * s, 14 * s, 2 * s, 19 * s, 2 * s);
    // The second curve runs back to the start point, which closes the outline for filling.
    quill.cubicTo(16 * s, 5 * s, 12 * s, 9 * s, 5 * s, 10 * s);
    p.setBrush(QColor(0xe8, 0xe8, 0xee));
    p.drawPath(quill);
    return pixmap;
}
} // namespace

MenuBarController& MenuBarController::shared() { return SharedInstance<MenuBarController>::get(); }

void MenuBarController::resetShared() { SharedInstance<MenuBarController>::reset(); }

MenuBarController::MenuBarController() = default;

MenuBarController::~MenuBarController()
{
    // Panels still fading are deleted now instead of waiting for their timers. Entries whose
    // window is already gone read as null, and deleting null does nothing.
    for (const auto& panel : m_fading)
        delete panel.data();
    if (m_panel)
        delete m_panel.data();
    // The tray goes before m_menu, which as a member is destroyed after this body;
    // setContextMenu() took no ownership of it.
    delete m_tray;
}

// With a button at left 1000, 16 wide, on an area 1440 wide from 0, centring gives x = 1000 + 8 -
// 515 = 493, but the right limit is 1440 - 1030 - 8 = 402, so x becomes 402.
QRect MenuBarController::panelGeometry(const QRect& button, const QRect& area)
{
    const int height = std::min(area.height() - 12, kPanelMaxHeight);
    int x = button.left() + button.width() / 2 - kPanelWidth / 2;
    if (x <= area.left() + kEdge)
        x = area.left() + kEdge;
    // On an area narrower than the panel the right edge wins.
    const int rightmost = area.left() + area.width() - kPanelWidth - kEdge;
    if (rightmost < x)
        x = rightmost;
    const int top = std::max(area.top() + 4, button.top() + button.height() + 6);
    return QRect(x, top, kPanelWidth, height);
}

QIcon MenuBarController::icon()
{
    // Built on the first call and shared from then on. QPixmap needs the GUI application, so that
    // call must come after it exists.
    static const QIcon icon = [] {
        QIcon result;
        for (int side : {16, 22, 32, 44, 64})
            result.addPixmap(drawIcon(side));
        return result;
    }();
    return icon;
}

void MenuBarController::setEnabled(bool enabled)
{
    if (enabled)
        install();
    else
        uninstall();
}

void MenuBarController::install()
{
    if (m_installed)
        return;
    // Set whether or not a tray follows, since show() asks for this flag and not for m_tray.
    m_installed = true;
    // The tray needs the widget application and a tray host on the desktop; without them the item
    // exists only as state (the process still outlives its windows).
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(icon(), this);
        m_tray->setToolTip(AppInfo::name());
        m_menu = std::make_unique<QMenu>();
        m_menu->addAction(tr("Open Quillmoor"), this, &MenuBarController::openMainWindow);
        m_menu->addAction(tr("Settings…"), this, &MenuBarController::openSettings);
        m_menu->addSeparator();
        m_menu->addAction(tr("Quit Quillmoor"), this, &MenuBarController::quit);
        // The desktop opens the context menu without passing through pressed(), so the panel is
        // closed from here.
        connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { close(false); });
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons, such as a double or middle click, are ignored.
            if (reason == QSystemTrayIcon::Trigger)
                pressed(false);
        });
        m_tray->show();
    }
    Q_EMIT installedChanged();
}

void MenuBarController::uninstall()
{
    if (m_panel) {
        QQuickWindow* panel = m_panel;
        // Cleared before hide(), so the activeChanged handler from show() no longer recognises the
        // window and does not call close() as well.
        m_panel = nullptr;
        panel->hide();
        panel->deleteLater();
        Q_EMIT panelOpenChanged();
    }
    if (m_tray) {
        m_tray->hide();
        m_tray->deleteLater();
        m_tray = nullptr;
    }
    m_menu.reset();
    if (m_installed) {
        m_installed = false;
        Q_EMIT installedChanged();
    }
}

// A panel that is fading out does not count, because close() has already cleared m_panel.
bool MenuBarController::isPanelOpen() const { return m_panel && m_panel->isVisible(); }

QQuickWindow* MenuBarController::panel() const { return m_panel; }

QRect MenuBarController::buttonRect() const
{
    QRect button = m_tray ? m_tray->geometry() : QRect();
    if (button.isValid())
        return button;
    // No geometry from the tray (Wayland, or a tray host that keeps it): the top right of the
    // cursor's screen.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    // The height of 0 and the offset of -6 cancel the 6 px gap in panelGeometry(), so its minimum
    // of 4 px below the area's top applies.
    return QRect(area.right() - 24, area.top() - 6, 16, 0);
}

void MenuBarController::show()
{
    if (isPanelOpen())
        return;
    if (!m_installed || !m_hooks.createPanel || !m_hooks.mainWindowShown || !m_hooks.mainWindowShown())
        return;
    const QRect button = buttonRect();
    QScreen* screen = QGuiApplication::screenAt(button.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    QQuickWindow* panel = m_hooks.createPanel();
    if (!panel)
        return;
    // A panel that is still held but hidden passes the check at the top and is replaced here.
    if (m_panel)
        m_panel->deleteLater();
    m_panel = panel;
    panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setColor(Qt::transparent);
    panel->setGeometry(panelGeometry(button, area));
    connect(panel, &QWindow::activeChanged, this, [this, panel] {
        // Losing focus to another window or program closes the panel.
        if (panel == m_panel && !panel->isActive() && panel->isVisible())
            close(true);
    });
    // The signal is looked up at run time because the panel is known here just as a QQuickWindow.
    // The slot without an argument uses the default, so this close fades.
    if (panel->metaObject()->indexOfSignal("cancelled()") >= 0)
        connect(panel, SIGNAL(cancelled()), this, SLOT(close()));
    panel->show();
    panel->requestActivate();
    Q_EMIT panelOpenChanged();
}

void MenuBarController::close(bool animated)
{
    if (!m_panel)
        return;
    QPointer<QQuickWindow> panel = m_panel;
    // Cleared before the signal, so that listeners already read the panel as closed.
    m_panel = nullptr;
    Q_EMIT panelOpenChanged();
    if (!animated) {
        panel->hide();
        panel->deleteLater();
        return;
    }
    // The panel fades for 0.12 s before it goes.
    m_fading.removeAll(nullptr);
    m_fading.append(panel);
    panel->setProperty("closing", true);
    // With the panel as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(120, panel, [panel] {
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
    });
}

void MenuBarController::pressed(bool rightButton)
{
    if (rightButton) {
        close(false);
        return;
    }
    if (isPanelOpen())
        close(true);
    else
        show();
}

void MenuBarController::openMainWindow()
{
    close(false);
    if (m_hooks.openMainWindow)
        m_hooks.openMainWindow();
}

void MenuBarController::openSettings()
{
    close(false);
    if (m_hooks.openSettings)
        m_hooks.openSettings();
}

void MenuBarController::quit()
{
    close(false);
    if (m_hooks.quit)
        m_hooks.quit();
}

} // namespace qm

#include "moc_MenuBarController.cpp"
