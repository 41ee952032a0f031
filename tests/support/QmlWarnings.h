#pragma once

// For the GUI and widget test entries: every warning the QML engine gives (a type error, a read of
// undefined, a value it cannot assign, a binding loop, a call on a destroyed object, a popup with no
// window) fails the test that was running when it came. The entry installs a Qt message handler that
// records such warnings and hands every message on to the handler before it (so the output still
// prints), and a GoogleTest listener that fails each test at its end with what was recorded since the
// previous test ended (its fixture's teardown included).
//
// The handler may be called on any thread (records sit behind a mutex); the check runs on the main
// thread, from the listener or from a test. A warning from the system's own libraries that is not
// ours may be let through only by the allow-list in QmlWarnings.cpp, each entry with its reason.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QMessageLogContext;

namespace qmtest {

// Installs the handler and the listener; call once, after InitGoogleTest.
void watchQmlWarnings();

// Whether a message is a warning from QML (by its category, the source file it names or its text).
bool isQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& text);

// The QML warnings recorded since the last take or check, forgotten by the call.
QStringList takeQmlWarnings();

// Fails the running test (one non-fatal failure listing them) when QML warnings were recorded since
// the last take or check, and forgets them. The listener calls it at the end of every test.
void failOnQmlWarnings();

} // namespace qmtest
