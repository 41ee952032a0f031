// The single-instance channel under hostile and oversized requests, and the terminal answers of the
// real program.
#include "App/SingleInstance.h"
#include "App/StoresLock.h"
#include "Platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <sys/stat.h>

#include <functional>

using namespace qm;
using namespace std::chrono_literals;

namespace {
QByteArray request(const QStringList& arguments)
{
    QJsonObject message;
    message.insert("arguments", QJsonArray::fromStringList(arguments));
    message.insert("cwd", "/");
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// Twelve arguments of 120 KB: over the 1 MiB a hand-over may hold.
QStringList oversized()
{
    QStringList arguments{"quillmoor"};
    for (int i = 0; i < 12; ++i)
        arguments << QString(120 * 1024, QChar('a' + i));
    return arguments;
}

// Sends `bytes` without blocking the event loop the server runs on, and waits for its answer.
QByteArray exchange(QLocalSocket& socket, const QString& path, const QByteArray& bytes)
{
    socket.connectToServer(path);
    if (!qmtest::waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 20s))
        return "not connected";
    socket.write(bytes);
    if (!qmtest::waitUntil([&] { return socket.canReadLine(); }, 10s))
        return "no answer " + QByteArray::number(socket.state()) + " " + QByteArray::number(socket.bytesAvailable()) + socket.errorString().toUtf8();
    return socket.readLine().trimmed();
}

QProcess* startProgram(QObject* parent, const QStringList& arguments)
{
    auto* process = new QProcess(parent);
    process->setProgram(QStringLiteral(QM_APP_BINARY));
    process->setArguments(arguments);
    process->start();
    return process;
}

// How many requests `running` had taken before a probe of our own: it goes through the channel after
// the earlier starts, so a request one of them handed over has arrived once the probe is answered.
int handedOverBefore(SingleInstance& running, const int& handedOver)
{
    QLocalSocket probe;
    if (exchange(probe, running.path(), request({"quillmoor", "/probe"})) != "ok")
        return -1;
    return handedOver - 1;
}

bool finishes(QProcess& process) { return qmtest::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30s); }

// Waits until `first` listens on `socket` and takes a request: it answers once its window is built
// (a slow build takes longer than a later start waits).
bool awaitRunningCopy(QProcess& first, const QString& socket)
{
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!qmtest::waitUntil([&] { return SingleInstance::someoneListens(socket, 200); }, 30s))
        return false;
    SingleInstance ready;
    return ready.forward({"quillmoor"}, qmtest::sandboxRoot(), 120000);
}
} // namespace

TEST(SingleInstanceHostile, EveryRequestIsAnsweredAndIdleOnesAreClosed)
{
    SingleInstance running(QStringLiteral("hostile.sock"));
    running.setIdleTimeout(2s);   // long enough that 16 connections are all open at once on a loaded machine
    ASSERT_TRUE(running.listen());
    QList<QStringList> received;
    QObject::connect(&running, &SingleInstance::received, [&](const QStringList& args, const QString&) { received << args; });

    struct Case {
        const char* name;
        QByteArray bytes;
        QByteArray answer;
    };
    const Case cases[] = {
        {"a request over 1 MiB", request(oversized()), "error: the request is larger than 1 MiB"},
        {"a line that is not JSON", "{not json\n", "error: the request could not be read"},
        {"JSON without arguments", "{\"cwd\": \"/\"}\n", "error: the request could not be read"},
        {"a sound request", request({"quillmoor", "/some/folder"}), "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket socket;
        EXPECT_EQ(exchange(socket, running.path(), c.bytes), c.answer);
    }
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().last(), "/some/folder");

    // A connection that never sends a whole request is closed after the idle time; until then it
    // counts against the bounded number of connections, and one beyond the bound is refused.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::kMaxConnections; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(running.path());
        idle.back()->write("{\"arguments\": [");   // never finished
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return running.openConnections() == SingleInstance::kMaxConnections; }, 20s));
    QLocalSocket extra;
    EXPECT_EQ(exchange(extra, running.path(), request({"quillmoor"})), "error: too many requests at once");
    EXPECT_TRUE(qmtest::waitUntil([&] { return running.openConnections() == 0; }, 10s));
    for (const auto& socket : idle)
        EXPECT_TRUE(qmtest::waitUntil([&] { return socket->state() == QLocalSocket::UnconnectedState; }, 20s));

    // Afterwards the channel still takes a request.
    QLocalSocket later;
    EXPECT_EQ(exchange(later, running.path(), request({"quillmoor", "/later"})), "ok");
    EXPECT_EQ(received.size(), 2);
}

TEST(SingleInstanceHostile, ALiveCopysSocketIsNeverTakenOver)
{
    SingleInstance running(QStringLiteral("taken.sock"));
    ASSERT_TRUE(running.listen());
    SingleInstance second(QStringLiteral("taken.sock"));
    EXPECT_FALSE(second.listen());
    EXPECT_TRUE(QFileInfo::exists(running.path()));
    EXPECT_TRUE(SingleInstance::someoneListens(running.path()));

    // A socket nobody answers on any more (a copy that ended without cleaning up) is taken over.
    running.stop();
    EXPECT_FALSE(SingleInstance::someoneListens(running.path()));
    EXPECT_TRUE(second.listen());
}

// The program as started from a terminal: an oversized second start is refused with a message and
// ends; the running copy keeps its socket and takes the next start.
TEST(SingleInstanceHostile, AnOversizedSecondStartNeverBecomesASecondCopy)
{
    QObject owner;
    QProcess* first = startProgram(&owner, {});
    const QString socket = SingleInstance::socketPath(QStringLiteral("quillmoor.sock"));
    ASSERT_TRUE(awaitRunningCopy(*first, socket));

    QProcess* second = startProgram(&owner, oversized().mid(1));
    ASSERT_TRUE(finishes(*second));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(second->readAllStandardError()).contains("larger than 1 MiB"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(SingleInstance::someoneListens(socket));

    QProcess* third = startProgram(&owner, {"/some/folder"});
    ASSERT_TRUE(finishes(*third));
    EXPECT_EQ(third->exitCode(), 0);

    first->terminate();
    ASSERT_TRUE(finishes(*first));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(socket));
}

// "--help" and "--version" print and end, with no display at all and also while a copy runs.
TEST(SingleInstanceHostile, HelpAndVersionAnswerOnTheTerminal)
{
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    int handedOver = 0;
    QObject::connect(&running, &SingleInstance::received, [&] { ++handedOver; });

    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: quillmoor"},
        {{"-h"}, "--storage"},
        {{"/some/folder", "--help"}, "--collection NAME"},
        {{"--version"}, "quillmoor " QUILLMOOR_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");   // no window system: none is needed
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QM_APP_BINARY), c.arguments);
        ASSERT_TRUE(finishes(process));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardOutput()).contains(c.expected));
    }
    EXPECT_EQ(handedOverBefore(running, handedOver), 0);
}

// A start with no display to show its window on says so and ends with status 1: Qt alone aborted it
// (a core dump), as when the X server a bench started under had just gone.
TEST(SingleInstanceHostile, NoDisplayIsSaidAndEndsWithStatusOne)
{
    int unused = 900;   // a display number no server listens on
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;
    struct Case {
        QString display;   // empty: not set
        QString expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("DISPLAY is not set")},
        {QStringLiteral(":%1").arg(unused), QStringLiteral("cannot reach the display “:%1”").arg(unused)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("DISPLAY");
        if (!c.display.isEmpty())
            environment.insert("DISPLAY", c.display);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QM_APP_BINARY), {"/some/folder"});
        ASSERT_TRUE(finishes(process));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "not an abort";
        EXPECT_EQ(process.exitCode(), 1);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
    }
}

// An option the program does not know ends the start with the error and the usage, status 2, and
// never reaches the running copy.
TEST(SingleInstanceHostile, AnUnknownOptionIsSaidAndEndsWithStatusTwo)
{
    SingleInstance running;
    ASSERT_TRUE(running.listen());
    int handedOver = 0;
    QObject::connect(&running, &SingleInstance::received, [&] { ++handedOver; });
    for (const QStringList& arguments : {QStringList{"--bogus"}, QStringList{"/some/folder", "-x"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QM_APP_BINARY), arguments);
        ASSERT_TRUE(finishes(process));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(error.contains(QStringLiteral("unrecognised option “%1”").arg(arguments.last()))) << error.toStdString();
        EXPECT_TRUE(error.contains("Usage: quillmoor")) << error.toStdString();
    }
    EXPECT_EQ(handedOverBefore(running, handedOver), 0);
}

// Something that is not a socket at the socket's path (a folder, a file, a FIFO, a link) must not let
// every start run as another copy on the same stores: the start says why and ends, the thing stays.
TEST(SingleInstanceHostile, SomethingThatIsNotASocketAtThePathStopsTheStart)
{
    const QString socket = SingleInstance::socketPath(QStringLiteral("quillmoor.sock"));
    ASSERT_FALSE(SingleInstance::someoneListens(socket));
    struct Case {
        const char* name;
        std::function<bool()> plant;
    } cases[] = {
        {"a folder", [&] { return QDir().mkdir(socket); }},
        {"a file", [&] { return qmtest::writeFile(socket, "mine"); }},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(socket).constData(), 0600) == 0; }},
        {"a link to a folder", [&] { return QFile::link(qmtest::makeTempDir(), socket); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.plant());
        const QFileInfo before(socket);

        SingleInstance second;
        EXPECT_FALSE(second.listen());
        EXPECT_TRUE(second.pathInTheWay());
        EXPECT_TRUE(second.error().contains(socket));

        QObject owner;
        QProcess* start = startProgram(&owner, {});
        ASSERT_TRUE(finishes(*start));
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(start->readAllStandardError()).contains("is not a socket"));
        const QFileInfo after(socket);
        EXPECT_TRUE(after.exists() || after.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());

        if (after.isDir() && !after.isSymLink())
            ASSERT_TRUE(QDir().rmdir(socket));
        else
            ASSERT_TRUE(QFile::remove(socket));
    }
    // With the path clear again a start becomes the running copy.
    SingleInstance first;
    EXPECT_TRUE(first.listen());
    EXPECT_FALSE(first.pathInTheWay());
}

// A copy started in another session (another runtime folder, so the socket is out of its reach) on
// the same home never runs beside the first: it says why and ends, and the first keeps its stores.
TEST(SingleInstanceHostile, ACopyOfAnotherSessionOnTheSameHomeEndsWithAMessage)
{
    QObject owner;
    QProcess* first = startProgram(&owner, {});
    const QString socket = SingleInstance::socketPath(QStringLiteral("quillmoor.sock"));
    ASSERT_TRUE(awaitRunningCopy(*first, socket));

    auto* second = new QProcess(&owner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qmtest::makeTempDir());
    second->setProcessEnvironment(environment);
    second->start(QStringLiteral(QM_APP_BINARY), QStringList());
    ASSERT_TRUE(finishes(*second));
    EXPECT_EQ(second->exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(second->readAllStandardError()).contains("already running on"));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(SingleInstance::someoneListens(socket));

    first->terminate();
    ASSERT_TRUE(finishes(*first));
    EXPECT_EQ(first->exitCode(), 0);
}

// The lock beside the stores: a second holder is told apart, and anything planted in the lock
// file's place is neither followed nor taken for a lock, and never stops a start.
TEST(SingleInstanceHostile, TheStoresLockIsHeldOnceAndNeverThroughAPlantedFile)
{
    const QString folder = qmtest::makeTempDir() + "/Quillmoor";
    {
        StoresLock first;
        ASSERT_EQ(first.hold(folder), StoresLock::Result::Held);
        EXPECT_TRUE(QFileInfo(folder + "/.running").isFile());
        StoresLock second;
        EXPECT_EQ(second.hold(folder), StoresLock::Result::TakenByAnother);
    }
    StoresLock afterTheFirstEnded;
    EXPECT_EQ(afterTheFirstEnded.hold(folder), StoresLock::Result::Held);
    afterTheFirstEnded.release();   // as before a relaunch
    StoresLock relaunched;
    EXPECT_EQ(relaunched.hold(folder), StoresLock::Result::Held);

    const QString target = qmtest::makeTempDir() + "/target";
    struct Case {
        const char* name;
        std::function<bool(const QString&)> plant;
    } cases[] = {
        {"a link", [&](const QString& path) { return QFile::link(target, path); }},
        {"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString planted = qmtest::makeTempDir() + "/Quillmoor";
        ASSERT_TRUE(QDir().mkdir(planted));
        ASSERT_TRUE(c.plant(planted + "/.running"));
        StoresLock one, two;
        EXPECT_EQ(one.hold(planted), StoresLock::Result::Held);
        EXPECT_EQ(two.hold(planted), StoresLock::Result::Held);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}
