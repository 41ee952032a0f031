#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Whether a window's contents can be seen now: shown, not minimised, and exposed (the window system
// says some of it is on screen; a window it reports wholly covered, or unmapped, is not). Drawn
// motion runs only while this holds, so a window nobody can see costs nothing. Main thread; follows
// the window's expose, show and hide events and its visibility. No window: not exposed. The window is
// held as a plain QWindow: its last visibility change comes from QWindow's own destructor, when it is
// a QQuickWindow no more.
class WindowExposure : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool exposed READ exposed NOTIFY exposedChanged)

public:
    explicit WindowExposure(QObject* parent = nullptr);
    ~WindowExposure() override;

    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(m_window.data()); }
    void setWindow(QQuickWindow* window);
    bool exposed() const { return m_exposed; }

    // The rule, on plain inputs.
    static bool seen(bool exposed, QWindow::Visibility visibility);

Q_SIGNALS:
    void windowChanged();
    void exposedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    bool m_exposed = false;

    void refresh();
};

} // namespace qm
