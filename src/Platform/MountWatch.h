#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

namespace qm {

// Tells the main thread when volumes were mounted or unmounted. The kernel marks the mount table
// (/proc/self/mountinfo) as changed through an exceptional-condition poll event; a slow re-read
// backs it up. Bursts of changes are reported once.
class MountWatch : public QObject {
    Q_OBJECT
public:
    explicit MountWatch(QObject* parent = nullptr, QString table = QStringLiteral("/proc/self/mountinfo"));
    ~MountWatch() override;

    // Reads the table again; reports a change since the last reading.
    void check();

Q_SIGNALS:
    void changed();

private:
    QByteArray read() const;
    void noticed();

    QString m_table;
    QByteArray m_last;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_settle = nullptr;
    QTimer* m_poll = nullptr;
};

} // namespace qm
