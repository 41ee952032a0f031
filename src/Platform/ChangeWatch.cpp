/*
 * Readings are compared with m_last, and only a difference is reported. The poll timer calls
 * check() directly, while a ready descriptor goes through woken(), which restarts the single-shot
 * settle timer that leads there.
 */
#include "Platform/ChangeWatch.h"

#include <QTimer>

#include <unistd.h>

namespace qm {

ChangeWatch::ChangeWatch(Read read, std::chrono::milliseconds settle, std::chrono::milliseconds poll, QObject* parent)
    : QObject(parent), m_read(std::move(read))
{
    m_last = m_read();
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(settle);
    connect(m_settle, &QTimer::timeout, this, &ChangeWatch::check);
    m_poll = new QTimer(this);
    m_poll->setInterval(poll);
    connect(m_poll, &QTimer::timeout, this, &ChangeWatch::check);
    m_poll->start();
}

ChangeWatch::~ChangeWatch()
{
    // Deleted before the close, because a notifier must not go on watching a closed descriptor
    // number.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void ChangeWatch::wakeOn(int fd, QSocketNotifier::Type type, std::function<bool(int fd)> drain)
{
    if (fd < 0)
        return;
    m_fd = fd;
    m_drain = std::move(drain);
    m_notifier = new QSocketNotifier(m_fd, type, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ChangeWatch::woken);
}

void ChangeWatch::woken()
{
    if (m_drain(m_fd))
        m_settle->start();
}

void ChangeWatch::check()
{
    const QByteArray now = m_read();
    if (now == m_last)
        return;
    // Stored before the signal, so a slot that calls check() again compares with the new reading.
    m_last = now;
    beforeReport();
    Q_EMIT changed();
}

} // namespace qm

#include "moc_ChangeWatch.cpp"
