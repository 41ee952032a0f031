// The folder chooser's portal path on a private bus: a portal of our own answers the FileChooser's
// OpenFile as the desktop's does (a request handle, then its Response signal).

#include "FakeNotificationServer.h"

#include "Views/SettingsView/FolderChooser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QUrl>

using namespace qm;

namespace {

class FakeFolderPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    QDBusConnection bus{QString()};
    uint response = 0;
    QStringList uris;
    QVariantMap options;
    QString title;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString& parent, const QString& asked, const QVariantMap& given, const QDBusMessage& call)
    {
        Q_UNUSED(parent)
        title = asked;
        options = given;
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/')
                               + given.value(QStringLiteral("handle_token")).toString();
        // The answer comes after the call returned, as the person picks.
        QTimer::singleShot(0, this, [this, handle] {
            QDBusMessage signal = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            signal << response << QVariantMap{{QStringLiteral("uris"), uris}};
            bus.send(signal);
        });
        return QDBusObjectPath(handle);
    }
};

} // namespace

TEST(FolderPortal, ThePortalAnswersElseTheFallbackAsks)
{
    qmtest::PrivateBus bus(false);
    ASSERT_TRUE(bus.hasBus());
    int fallbacks = 0;
    const auto fallback = [&](const QString&, FolderChooser::Done done) {
        ++fallbacks;
        done({QStringLiteral("/from/the/dialog")});
    };
    const auto ask = [&](const FolderChooser::Ask& chooser) {
        std::optional<QStringList> got;
        chooser(QStringLiteral("Choose folders"), [&](const QStringList& folders) { got = folders; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return got.has_value(); }));
        return got.value_or(QStringList{QStringLiteral("no answer")});
    };

    // No portal on the bus: the fallback dialog asks.
    EXPECT_EQ(ask(FolderChooser::portalThen(fallback, bus.client())), QStringList{QStringLiteral("/from/the/dialog")});
    EXPECT_EQ(fallbacks, 1);

    FakeFolderPortal portal;
    portal.bus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("qm-portal"));
    ASSERT_TRUE(portal.bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portal.bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    // Two folders picked (an address that is no local file is dropped); directories, several at once.
    portal.uris = {QUrl::fromLocalFile(QStringLiteral("/home/a b")).toString(), QStringLiteral("https://example.org/x"),
                   QUrl::fromLocalFile(QStringLiteral("/srv/c")).toString()};
    EXPECT_EQ(ask(FolderChooser::portalThen(fallback, bus.client())), QStringList({QStringLiteral("/home/a b"), QStringLiteral("/srv/c")}));
    EXPECT_EQ(portal.title, "Choose folders");
    EXPECT_TRUE(portal.options.value(QStringLiteral("directory")).toBool());
    EXPECT_TRUE(portal.options.value(QStringLiteral("multiple")).toBool());
    // Cancelled in the portal: nothing, and no second question from the fallback.
    portal.response = 1;
    EXPECT_EQ(ask(FolderChooser::portalThen(fallback, bus.client())), QStringList());
    EXPECT_EQ(fallbacks, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("qm-portal"));
}

#include "FolderPortalTest.moc"
