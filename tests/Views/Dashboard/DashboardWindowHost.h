#pragma once

// For the dashboard's window tests: the dashboard screen in a window of its own (1400 x 900, shown
// and active), and shown items looked up by object name among the visual children (delegates have
// no QObject parent, so findChild does not reach them).

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace qmtest {

// Makes and shows the window into `window`; the test fails when it does not load or come up.
inline void openDashboardWindow(QQmlEngine& engine, std::unique_ptr<QQuickWindow>& window)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nWindow { color: \"black\"\n"
                      "DashboardScreen { objectName: \"screen\"; anchors.fill: parent } }",
                      QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 20000));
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
