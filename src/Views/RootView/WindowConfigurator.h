#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Gives the main window its look from inside its content: a black window background, applied when
// the item enters a window and again whenever something changes the window's colour, writing only
// what differs (the views draw the program's dark look themselves). The title bar belongs to the desktop's
// window manager on Linux and is left as it draws it; the shell registers every main window with
// the key-window tracker when it makes one. Draws nothing; main thread.
class WindowConfigurator : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int applications READ applications NOTIFY applied)
public:
    explicit WindowConfigurator(QQuickItem* parent = nullptr);

    // Applies the look to the window the item is in; nothing while it is in none.
    Q_INVOKABLE void apply();
    // How many times a value had to be written (for tests: an already styled window adds none).
    int applications() const { return m_applications; }

Q_SIGNALS:
    void applied();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void attach(QQuickWindow* window);

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_colourLink;
    int m_applications = 0;
};

} // namespace qm
