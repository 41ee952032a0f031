// The program's notices over a real D-Bus: the wiring's notifier on a private bus, a fake server
// that records each Notify. One long job gives one call, bodies arrive escaped, the low-space warning
// replaces its last notice.

#include "FakeNotificationServer.h"

#include "App/AlertWiring.h"
#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/JobAlerts.h"
#include "Core/Alerts/LowSpaceAlert.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/DesktopNotifier.h"
#include "support/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qm;
using namespace std::chrono_literals;

namespace qmtest {

PrivateBus::PrivateBus(bool withServer)
{
    m_address = startPrivateBus(m_daemon);
    if (m_address.isEmpty())
        return;
    static int n = 0;
    ++n;
    m_serverName = QStringLiteral("qm-server-%1").arg(n);
    m_clientName = QStringLiteral("qm-client-%1").arg(n);
    if (withServer)
        startServer();
    m_client = QDBusConnection::connectToBus(m_address, m_clientName);
}

bool PrivateBus::startServer()
{
    QDBusConnection serverBus = QDBusConnection::connectToBus(m_address, m_serverName);
    m_serverUp = serverBus.isConnected()
        && serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots)
        && serverBus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    return m_serverUp;
}

PrivateBus::~PrivateBus()
{
    QDBusConnection::disconnectFromBus(m_clientName);
    QDBusConnection::disconnectFromBus(m_serverName);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

} // namespace qmtest

namespace {

// The notices' environment as the program wires it, on the private bus, with no window of ours in
// front. No desktop entry is installed, as in a build run from its folder (./run.sh).
void installWired(const qmtest::PrivateBus& bus, std::shared_ptr<DesktopNotifier>& notifier)
{
    ASSERT_TRUE(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, QStringLiteral("app.quillmoor.Quillmoor.desktop"))
                    .isEmpty());
    AlertEnvironment env = AlertWiring::environment(bus.client(), &notifier);
    env.isActive = [] { return false; };
    AlertEnvironment::install(std::move(env));
    FileAlerts::reload();
    LowSpaceAlert::rearm();
}

} // namespace

// The tests' private bus starts nothing of the machine's: a service file in the user's own service
// folder (where a desktop's notification daemon or portal may have one too) offers nothing there, and
// a call for its name finds no one, so the test's own server is the only one that can answer.
TEST(AlertWiring, ThePrivateBusStartsNoServiceOfTheMachine)
{
    const QString planted = qmtest::sandboxRoot() + QStringLiteral("/started");
    const QString service = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + QStringLiteral("/dbus-1/services/org.freedesktop.Notifications.service");
    ASSERT_TRUE(qmtest::writeFile(service, QStringLiteral("[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                                                          "Exec=/bin/sh -c 'touch %1'\n").arg(planted).toUtf8()));
    qmtest::PrivateBus bus(false);
    ASSERT_TRUE(bus.hasBus());
    EXPECT_EQ(bus.client().interface()->activatableServiceNames().value(), QStringList{QStringLiteral("org.freedesktop.DBus")});
    const QDBusMessage reply = bus.client().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetServerInformation")));
    EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
    EXPECT_FALSE(QFileInfo::exists(planted));
    QFile::remove(service);
}

TEST(AlertWiring, NoticesGoOverTheBusEscapedAndReplaced)
{
    qmtest::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    std::shared_ptr<DesktopNotifier> notifier;
    installWired(bus, notifier);
    ASSERT_TRUE(notifier);
    AppSettings::shared().setNotifyJobsDone(true);

    OperationJob job;
    job.kind = FileOperationKind::copy;
    job.state = OperationState::finished;
    job.completed = 3;
    job.startedAt = QDateTime::currentDateTimeUtc().addSecs(-30);
    JobAlerts::operationEnded(job);
    job.startedAt = QDateTime::currentDateTimeUtc();   // a short one: no notice
    JobAlerts::operationEnded(job);
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 1; }));
    JobAlerts::post(QStringLiteral("New files in Downloads"), QStringLiteral("<b>x</b> & <a href=\"y\">z</a>"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 2; }));
    EXPECT_EQ(bus.server.calls[0].summary, QStringLiteral("Copying finished"));
    EXPECT_EQ(bus.server.calls[0].body, QStringLiteral("3 items done."));
    EXPECT_EQ(bus.server.calls[0].replaces, 0u);
    EXPECT_EQ(bus.server.calls[1].body, QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; &lt;a href=\"y\"&gt;z&lt;/a&gt;"));

    AppSettings::shared().setLowSpacePercent(10);
    AppSettings::shared().setLowSpaceAlert(true);
    LowSpaceAlert::evaluate({QStringLiteral("System"), 1000, 50});
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 3; }));
    LowSpaceAlert::evaluate({QStringLiteral("System"), 1000, 500});   // re-arms
    // The first warning's id has come back before the second is sent.
    ASSERT_TRUE(qmtest::waitUntil([&] { return !notifier->awaitsReply(); }));
    LowSpaceAlert::evaluate({QStringLiteral("System"), 1000, 40});
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 4; }));
    EXPECT_EQ(bus.server.calls[2].summary, QStringLiteral("Your disk is almost full"));
    EXPECT_EQ(bus.server.calls[2].replaces, 0u);
    EXPECT_EQ(bus.server.calls[3].replaces, 103u);
    EXPECT_EQ(bus.server.calls.size(), 4);

    // The duplicate scanner's own end-of-scan hook, as the program makes it.
    AppSettings::shared().setNotifyDuplicateScan(true);
    DuplicateScanner::Environment::standard().scanEnded(2, 5'000'000);
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 5; }));
    EXPECT_EQ(bus.server.calls[4].summary, QStringLiteral("Duplicate scan finished"));
    EXPECT_EQ(bus.server.calls[4].body, QStringLiteral("2 groups found \u2014 5 MB could be freed."));
    AlertEnvironment::install({});
}

// A warning that fires while no server answers is not spent: it goes out once one does. Jobs ended
// meanwhile send nothing into the void.
TEST(AlertWiring, ALowSpaceWarningWaitsForAServer)
{
    qmtest::PrivateBus bus(false);
    ASSERT_TRUE(bus.hasBus());
    std::shared_ptr<DesktopNotifier> notifier;
    installWired(bus, notifier);
    ASSERT_TRUE(notifier);
    EXPECT_FALSE(notifier->serverAnswers());
    AppSettings::shared().setLowSpacePercent(10);
    AppSettings::shared().setLowSpaceAlert(true);
    LowSpaceAlert::evaluate({QStringLiteral("System"), 1000, 50});
    JobAlerts::post(QStringLiteral("Copying finished"), QStringLiteral("3 items done."));
    EXPECT_FALSE(LowSpaceAlert::alerted());
    EXPECT_EQ(notifier->sent(), 0);

    ASSERT_TRUE(bus.startServer());
    EXPECT_TRUE(notifier->serverAnswers());
    LowSpaceAlert::evaluate({QStringLiteral("System"), 1000, 50});   // the next reading
    ASSERT_TRUE(qmtest::waitUntil([&] { return bus.server.calls.size() >= 1; }));
    EXPECT_EQ(bus.server.calls[0].summary, QStringLiteral("Your disk is almost full"));
    EXPECT_TRUE(LowSpaceAlert::alerted());
    AlertEnvironment::install({});
}
