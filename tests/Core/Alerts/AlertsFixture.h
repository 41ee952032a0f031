#pragma once

// A fake world for the notices: a settable clock, the banners shown and sounds played, a notification
// server that answers, a program not in front, and alert memory in a temporary defaults file.

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Alerts/FileAlerts.h"
#include "Core/Alerts/LowSpaceAlert.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"

#include "support/TestSupport.h"

#include <QList>

#include <memory>

namespace alertstest {

using namespace qm;

struct FakeAlertWorld {
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
    QList<AlertEnvironment::Notice> shown;
    int sounds = 0;
    bool serverUp = true;
    bool active = false;
    std::unique_ptr<Defaults> defaults;

    FakeAlertWorld()
        : defaults(std::make_unique<Defaults>(qmtest::makeTempDir(QStringLiteral("alerts")) + QStringLiteral("/d.plist")))
    {
        AlertEnvironment env;
        env.now = [this] { return now; };
        env.show = [this](const AlertEnvironment::Notice& n) { shown.append(n); };
        env.playSound = [this] { ++sounds; };
        env.serverAnswers = [this] { return serverUp; };
        env.isActive = [this] { return active; };
        env.defaults = defaults.get();
        AlertEnvironment::install(std::move(env));
        FileAlerts::reload();
        LowSpaceAlert::rearm();
        AppSettings::shared().resetAll();
    }
    ~FakeAlertWorld()
    {
        AlertEnvironment::install({});
        FileAlerts::reload();
    }
    void advance(qint64 seconds) { now = now.addSecs(seconds); }
    QStringList bodies() const
    {
        QStringList out;
        for (const auto& n : shown)
            out.append(n.body);
        return out;
    }
};

} // namespace alertstest
