#include "Platform/TimeZoneWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <ctime>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

TimeZoneWatch::TimeZoneWatch(QObject* parent, QString zoneFile)
    : QObject(parent), m_zoneFile(std::move(zoneFile))
{
    m_signature = signature();

    // Tools replace the file in several steps; one check after they settle.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(200);
    connect(m_settle, &QTimer::timeout, this, &TimeZoneWatch::check);

    m_poll = new QTimer(this);
    m_poll->setInterval(10000);
    connect(m_poll, &QTimer::timeout, this, &TimeZoneWatch::check);
    m_poll->start();

    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    const QString folder = QFileInfo(m_zoneFile).absolutePath();
    if (inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB) < 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TimeZoneWatch::readEvents);
}

TimeZoneWatch::~TimeZoneWatch()
{
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray TimeZoneWatch::signature() const
{
    QByteArray s = qgetenv("TZ");
    s += '\n';
    s += QFile::encodeName(QFileInfo(m_zoneFile).symLinkTarget());
    struct stat st {};
    if (::stat(QFile::encodeName(m_zoneFile).constData(), &st) == 0) {
        s += '\n' + QByteArray::number(qlonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size))
            + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    }
    return s;
}

void TimeZoneWatch::readEvents()
{
    const QByteArray name = QFile::encodeName(QFileInfo(m_zoneFile).fileName());
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) {
                const QByteArray changed(event->name);
                if (changed == name || changed == "timezone")
                    relevant = true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (relevant)
        m_settle->start();
}

void TimeZoneWatch::check()
{
    const QByteArray now = signature();
    if (now == m_signature)
        return;
    m_signature = now;
    ::tzset();
    Q_EMIT changed();
}

} // namespace qm
