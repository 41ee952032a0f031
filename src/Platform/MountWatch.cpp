#include "Platform/MountWatch.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

MountWatch::MountWatch(QObject* parent, QString table) : QObject(parent), m_table(std::move(table))
{
    m_last = read();
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(500);
    connect(m_settle, &QTimer::timeout, this, &MountWatch::check);
    m_poll = new QTimer(this);
    m_poll->setInterval(30000);
    connect(m_poll, &QTimer::timeout, this, &MountWatch::check);
    m_poll->start();

    m_fd = ::open(QFile::encodeName(m_table).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::noticed);
    }
}

MountWatch::~MountWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void MountWatch::noticed()
{
    // Reading the table to its end re-arms the notification.
    char buffer[4096];
    ::lseek(m_fd, 0, SEEK_SET);
    while (::read(m_fd, buffer, sizeof buffer) > 0) {
    }
    m_settle->start();
}

QByteArray MountWatch::read() const
{
    QFile file(m_table);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void MountWatch::check()
{
    const QByteArray now = read();
    if (now == m_last)
        return;
    m_last = now;
    Q_EMIT changed();
}

} // namespace qm
