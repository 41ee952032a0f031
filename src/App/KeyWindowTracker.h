#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace qm {

// Follows whether one of the main windows holds keyboard focus. A settings window, a dialog or the
// menu-bar panel taking focus makes it false.
class KeyWindowTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool mainWindowIsKey READ mainWindowIsKey NOTIFY mainWindowIsKeyChanged)
public:
    static KeyWindowTracker& shared();
    static void resetShared();

    KeyWindowTracker();

    bool mainWindowIsKey() const { return m_mainWindowIsKey; }
    // Adds a main window (once); a window that already has focus makes mainWindowIsKey true.
    Q_INVOKABLE void registerWindow(QWindow* window);
    QList<QWindow*> mainWindows() const;

Q_SIGNALS:
    void mainWindowIsKeyChanged();

private:
    void focusChanged(QWindow* window);
    void setKey(bool key);

    QList<QPointer<QWindow>> m_windows;
    bool m_mainWindowIsKey = false;
};

} // namespace qm
