// Where the program finds its account backend at start: a backend named in the environment or the
// user defaults, over the build's placeholders, with the same checks whatever named it.

#include "Core/Account/AccountBackendConfig.h"

#include "support/LoopbackAccountServer.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace qm;
using qmtest::LoopbackAccountServer;

// Where the program looks for its backend at start: the environment, else the user defaults, else the
// build; the address and its key always from the same place, and what is named still checked.
TEST(AccountBackendConfig, ANamedBackendTakesItsAddressAndKeyFromOnePlace)
{
    const QString key = LoopbackAccountServer::publishableKey;
    const QString otherKey = QStringLiteral("qm_publishable_other000000000000000000000000");
    AccountBackendConfig build{QUrl(QStringLiteral("https://build.example.org")), QStringLiteral("qm_build_key"), {}};
    build.extraAuthorities = {QSslCertificate()};
    using Named = AccountBackendConfig::Named;
    const struct {
        const char* what;
        Named named;
        const char* base;
        QString key;
        bool configured;
    } cases[] = {
        {"nothing named", {}, "https://build.example.org", QStringLiteral("qm_build_key"), true},
        {"the environment", {QStringLiteral(" https://env.example.org "), key, {}, {}}, "https://env.example.org", key, true},
        {"the defaults", {{}, {}, QStringLiteral("https://mine.example.org"), key}, "https://mine.example.org", key, true},
        {"both: the environment wins",
         {QStringLiteral("https://env.example.org"), key, QStringLiteral("https://mine.example.org"), otherKey},
         "https://env.example.org", key, true},
        {"a key alone names nothing", {{}, key, {}, otherKey}, "https://build.example.org", QStringLiteral("qm_build_key"), true},
        {"an address without its key", {QStringLiteral("https://env.example.org"), {}, {}, key}, "https://env.example.org", QString(), false},
        {"plain http", {{}, {}, QStringLiteral("http://mine.example.org"), key}, "http://mine.example.org", key, false},
        {"a user name", {{}, {}, QStringLiteral("https://me:pw@mine.example.org"), key}, "https://me:pw@mine.example.org", key, false},
        {"not an address", {QStringLiteral("https://exa mple.org"), key, {}, {}}, "", key, false},
    };
    for (const auto& c : cases) {
        const AccountBackendConfig config = AccountBackendConfig::chosen(c.named, build);
        if (*c.base)
            EXPECT_EQ(config.base, QUrl(QString::fromLatin1(c.base))) << c.what;
        else
            EXPECT_FALSE(config.base.isValid()) << c.what;
        EXPECT_EQ(config.publishableKey, c.key) << c.what;
        EXPECT_EQ(config.isConfigured(), c.configured) << c.what;
        EXPECT_EQ(config.extraAuthorities.size(), 1) << c.what;   // nothing named adds or drops trust
    }
}
