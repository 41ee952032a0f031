#pragma once

#include "Platform/ChangeWatch.h"

#include <QString>

namespace qm {

// Tells the main thread when the system's time zone changes. Linux sends no notification for it, so
// this watches the zone file (/etc/localtime, normally a link that the system tools replace) through
// inotify on its folder, and re-reads the TZ variable on a slow poll and on request (check()). The C
// library's zone is reloaded before changed() is emitted.
class TimeZoneWatch : public ChangeWatch {
    Q_OBJECT
public:
    explicit TimeZoneWatch(QObject* parent = nullptr, QString zoneFile = QStringLiteral("/etc/localtime"));

protected:
    void beforeReport() override;
};

} // namespace qm
