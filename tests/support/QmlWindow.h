#pragma once

// For the view tests (GUI test mains only): a window built from QML that imports the Quillmoor module,
// shown at a given size and exposed, with its items looked up by object name.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace qmtest {

class QmlWindow {
public:
    // Builds "Window { color: black; <body> }"; empty when the QML does not load (see error()).
    QQuickWindow* open(const QByteArray& body, QSize size = {400, 200})
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\nWindow { color: \"black\"\n" + body + "\n}", QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        m_error = component.errorString();
        if (!window)
            return nullptr;
        window->resize(size);
        window->show();
        return QTest::qWaitForWindowExposed(window.get(), 20000) ? window.get() : nullptr;
    }
    QString error() const { return m_error; }
    template <class T>
    T* item(const char* name) const { return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr; }
    void close() { window.reset(); }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

private:
    QString m_error;
};

} // namespace qmtest
