#pragma once

// For the dashboard's window tests: the dashboard screen in a window of its own (1400 x 900, shown
// and active), and shown items looked up by object name among the visual children (delegates have
// no QObject parent, so findChild does not reach them).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace qmtest {

// Makes a window of the Quillmoor types from `qml` (a Window's text), sizes and shows it into
// `window`; the test fails when it does not load or come up.
inline void openQmlWindow(QQmlEngine& engine, std::unique_ptr<QQuickWindow>& window, const QByteArray& qml, QSize size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->resize(size);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
}

// Makes and shows the window into `window`, active; the test fails when it does not load or come up.
inline void openDashboardWindow(QQmlEngine& engine, std::unique_ptr<QQuickWindow>& window)
{
    ASSERT_NO_FATAL_FAILURE(openQmlWindow(engine, window,
        "Window { color: \"black\"\nDashboardScreen { objectName: \"screen\"; anchors.fill: parent } }", {1400, 900}));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
}

// Closes the window made by openDashboardWindow, before its engine goes. Some of its items are only
// deleted later (deferred deletion) and their animations (the tiles' springs) run on until then, on
// the engine's data: those deletions are carried out here, while the engine stands, so no animation
// of a closed window writes to its items in the next test's frames.
inline void closeDashboardWindow(std::unique_ptr<QQuickWindow>& window)
{
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QQuickItem* findShown(QQuickItem* under, const QString& name)
{
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem* found = findShown(child, name))
            return found;
    }
    return nullptr;
}

} // namespace qmtest
