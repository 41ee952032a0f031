// The test entry's QML watch: a warning from QML fails the test it came in, one from C++ does not.
#include "support/QmlWarnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtGlobal>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct QmlWarningWatchCase {
    const char* what;
    QByteArray qml;
    const char* said; // a fragment of the failure the watch must report
};

// Creates `qml` as a component given as data (as the view hosts do) and drops it at once.
void qmlWarningWatchCreate(const QByteArray& qml)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> made(component.create());
    ASSERT_TRUE(made) << component.errorString().toStdString();
}

} // namespace

TEST(QmlWarningWatch, EveryKindOfQmlWarningFailsTheTest)
{
    qmtest::takeQmlWarnings();
    const QmlWarningWatchCase cases[] = {
        {"a read of undefined", "import QtQuick\nItem { property var o; property int n: o.x }",
         "Cannot read property 'x' of undefined"},
        {"an undefined value for a typed property", "import QtQuick\nItem { property var o; property int n: o }",
         "Unable to assign [undefined] to int"},
        {"a binding loop", "import QtQuick\nItem { width: height + 1; height: width + 1 }", "Binding loop detected"},
        {"a call that is not a function", "import QtQuick\nItem { Component.onCompleted: this.nothing() }", "TypeError"},
        {"a popup outside any window",
         "import QtQuick\nimport QtQuick.Controls\nPopup { Component.onCompleted: open() }",
         "cannot find any window"},
        {"a warning of the page's own", "import QtQuick\nItem { Component.onCompleted: console.warn(\"planted\") }",
         "planted"},
    };
    for (const QmlWarningWatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(qmlWarningWatchCreate(c.qml));
        EXPECT_NONFATAL_FAILURE(qmtest::failOnQmlWarnings(), c.said);
        EXPECT_TRUE(qmtest::takeQmlWarnings().isEmpty()) << "a check forgets what it reported";
    }
}

TEST(QmlWarningWatch, CleanQmlAndWarningsFromCppPass)
{
    qmtest::takeQmlWarnings();
    ASSERT_NO_FATAL_FAILURE(qmlWarningWatchCreate("import QtQuick\nItem { width: 10; height: width + 1 }"));
    qWarning("a note from C++ that names no QML source");
    EXPECT_TRUE(qmtest::takeQmlWarnings().isEmpty());
}
