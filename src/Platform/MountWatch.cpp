/*
 * Sets up a ChangeWatch on the mount table with three parts: a reader of the whole text, a
 * descriptor that signals changes, and a function that re-arms it.
 */
#include "Platform/MountWatch.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace qm {

namespace {

using namespace std::chrono_literals;

// A table that cannot be opened reads as empty.
QByteArray readTable(const QString& table)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reading the table to its end re-arms the notification.
bool rearm(int fd)
{
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    return true;
}

} // namespace

MountWatch::MountWatch(QObject* parent, QString table)
    : ChangeWatch([table] { return readTable(table); }, 500ms, 30s, parent)
{
    wakeOn(::open(QFile::encodeName(table).constData(), O_RDONLY | O_CLOEXEC), QSocketNotifier::Exception, rearm);
}

} // namespace qm

#include "moc_MountWatch.cpp"
