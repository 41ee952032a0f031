#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace qm {

// Tells the main thread when the system's time zone changes. Linux sends no notification for it, so
// this watches the zone file (/etc/localtime, normally a link that the system tools replace) through
// inotify on its folder, and re-reads the TZ variable on a slow poll and on request.
class TimeZoneWatch : public QObject {
    Q_OBJECT
public:
    explicit TimeZoneWatch(QObject* parent = nullptr,
                           QString zoneFile = QStringLiteral("/etc/localtime"));
    ~TimeZoneWatch() override;

    // Reads the zone settings again; emits changed() when they differ from the last reading.
    void check();

Q_SIGNALS:
    void changed();

private:
    QByteArray signature() const;
    void readEvents();

    QString m_zoneFile;
    QByteArray m_signature;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_poll = nullptr;
};

} // namespace qm
