/*
 * Notices a time zone change by reducing the zone's state to a byte string that differs when the
 * zone does. The constructor hands ChangeWatch the function that builds this signature, plus an
 * inotify descriptor whose events are filtered by file name. beforeReport() then reloads the C
 * library's zone.
 */
#include "Platform/TimeZoneWatch.h"

#include <QFile>
#include <QFileInfo>

#include <ctime>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

using namespace std::chrono_literals;

QByteArray zoneSignature(const QString& zoneFile)
{
    QByteArray s = qgetenv("TZ");
    s += '\n';
    s += QFile::encodeName(QFileInfo(zoneFile).symLinkTarget());
    struct stat st {};
    // stat() follows the link, so this part changes when the zone data behind an unchanged link is
    // replaced; if it fails, TZ and the link target still make up the signature.
    if (::stat(QFile::encodeName(zoneFile).constData(), &st) == 0) {
        s += '\n' + QByteArray::number(qlonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size))
            + ':' + QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.'
            + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    }
    return s;
}

// An inotify descriptor on the zone file's folder, or -1.
int watchFolderOf(const QString& zoneFile)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    // The folder is watched because a watch on the file itself would stay with the old inode after
    // a replacement.
    const QString folder = QFileInfo(zoneFile).absolutePath();
    if (inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads every pending event; true when one names the zone file or the "timezone" file beside it.
bool zoneEventsRelevant(int fd, const QByteArray& name)
{
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an emptied queue ends the loop with an error instead
        // of waiting.
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) {
                const QByteArray changed(event->name);
                if (changed == name || changed == "timezone")
                    relevant = true;
            }
            // Records vary in length, and len counts the name's NUL padding: "localtime" is padded
            // to 16 bytes, which after the 16-byte header makes a step of 32.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return relevant;
}

} // namespace

// Tools replace the file in several steps; one check after they settle.
TimeZoneWatch::TimeZoneWatch(QObject* parent, QString zoneFile)
    : ChangeWatch([zoneFile] { return zoneSignature(zoneFile); }, 200ms, 10s, parent)
{
    const QByteArray name = QFile::encodeName(QFileInfo(zoneFile).fileName());
    wakeOn(watchFolderOf(zoneFile), QSocketNotifier::Read, [name](int fd) { return zoneEventsRelevant(fd, name); });
}

void TimeZoneWatch::beforeReport()
{
    ::tzset();
}

} // namespace qm

#include "moc_TimeZoneWatch.cpp"
