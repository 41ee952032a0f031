#pragma once

// A bridge over a fake page view, a fake flow and language host, the shared settings and an account
// over the in-memory backend; the watchdog's clock is the test's. The fake page view records what
// the bridge asks of it and never answers on its own: the test plays the page.

#include "Core/Account/Account.h"
#include "Core/OnboardingWeb/OnboardingWebBridge.h"
#include "Core/Settings/AppSettings.h"

#include "support/MemoryAccountBackend.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace qmtest {

struct FakePageView : qm::OnboardingPageView {
    struct Record {
        QStringList loads;        // the configuration script of each load
        QStringList scripts;      // evaluated scripts
        int stops = 0;
        bool detached = false;
        bool refuseLoad = false;
    };
    explicit FakePageView(std::shared_ptr<Record> r) : record(std::move(r)) {}
    bool load(const QString& configScript) override
    {
        if (record->refuseLoad)
            return false;
        record->loads.append(configScript);
        return true;
    }
    void evaluate(const QString& script) override { record->scripts.append(script); }
    void stop() override { ++record->stops; }
    void detach() override { record->detached = true; }
    std::shared_ptr<Record> record;
};

class OnboardingWebFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::AppSettings::resetShared();
        pageDir = makeTempDir(QStringLiteral("page"));
        account = std::make_unique<qm::Account>(&client);
    }

    void makeBridge(std::unique_ptr<qm::Account>* other = nullptr)
    {
        qm::OnboardingWebBridge::Host host;
        host.step = [this] { return step; };
        host.land = [this](int s) { landed.append(s); step = s; };
        host.finish = [this] { ++finished; };
        host.webFailed = [this] { ++failed; };
        host.languages = [] {
            return QList<qm::OnboardingWebBridge::Language>{{"en", "English", "G"}, {"zh-Hans", "简体中文", "C"}};
        };
        host.language = [] { return QStringLiteral("en"); };
        host.chooseLanguage = [this](const QString& code) { chosen.append(code); };
        qm::OnboardingWebBridge::Options options;
        options.directory = pageDir;
        options.environment = environment;
        options.now = [this] { return clock; };
        options.writeError = [this](const QByteArray& line) { errors.append(line); };
        bridge = std::make_unique<qm::OnboardingWebBridge>(std::make_unique<FakePageView>(page), std::move(host),
                                                           qm::AppSettings::shared(), other ? **other : *account,
                                                           std::move(options));
    }

    // The page posts `json` (a message body written as JSON text).
    void post(const char* json, bool mainFrame = true)
    {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
        ASSERT_TRUE(doc.isArray()) << json;
        bridge->dispatch(doc.array().at(0), mainFrame);
    }

    QJsonObject config() const { return QJsonDocument::fromJson(bridge->configJSON().toUtf8()).object(); }

    // The account settles its request. The bridge hands a request to the account on the next turn of
    // the event loop: that turn is taken first, or an account not yet busy would look settled.
    void settleAccount(qm::Account& a)
    {
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(waitUntil([&] { return !a.isBusy(); }));
        spin(std::chrono::milliseconds(10));
    }

    QString pageDir;
    QProcessEnvironment environment;
    std::chrono::milliseconds clock{1000000};
    std::shared_ptr<FakePageView::Record> page = std::make_shared<FakePageView::Record>();
    MemoryAccountServer server;
    MemoryAccountClient client{server};
    std::unique_ptr<qm::Account> account;
    std::unique_ptr<qm::OnboardingWebBridge> bridge;
    int step = 0;
    QList<int> landed;
    int finished = 0;
    int failed = 0;
    QStringList chosen;
    QList<QByteArray> errors;
};

} // namespace qmtest
