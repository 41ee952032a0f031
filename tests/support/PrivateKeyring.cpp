/*
 * Starts the test program again inside a D-Bus session of its own and gathers what it prints. A
 * shell script run there unlocks the keyring and then starts the program once for each filter,
 * while a local event loop waits for the end, an error or the timeout.
 */
#include "support/PrivateKeyring.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace qmtest {

bool inPrivateKeyring()
{
    return !qEnvironmentVariableIsEmpty("QM_TEST_PRIVATE_BUS");
}

bool keyringToolsInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
}

std::pair<int, QByteArray> runInPrivateKeyring(const QStringList& filters, const QProcessEnvironment& extra,
                                               std::chrono::milliseconds timeout)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    // Set after the caller's extra variables, so those cannot replace these two.
    environment.insert(QStringLiteral("QM_TEST_PRIVATE_BUS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QM_TEST_SELF"), QCoreApplication::applicationFilePath());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Exit code 3 means the keyring did not start, 1 that a filter's run failed. Quoting "$@"
    // keeps the shell from expanding a * in a filter.
    const QString script = QStringLiteral(
        "printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 3\n"
        "for f in \"$@\"; do \"$QM_TEST_SELF\" --gtest_filter=\"$f\" || exit 1; done\n");
    QByteArray output;
    QObject::connect(&process, &QProcess::readyRead, [&] { output += process.readAll(); });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A program that cannot be started emits errorOccurred but not finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // The last "sh" becomes $0, so the filters begin at $1.
    process.start(QStringLiteral("dbus-run-session"),
                  QStringList{QStringLiteral("--config-file=") + privateBusConfig(), QStringLiteral("--"), QStringLiteral("sh"),
                              QStringLiteral("-c"), script, QStringLiteral("sh")} + filters);
    // If the start has failed already, its quit came before exec() and had no effect; the loop
    // would wait out the timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        output += process.readAll();
        return {-1, output + "\n(killed: the run took longer than its time)\n"};
    }
    output += process.readAll();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

} // namespace qmtest
