#pragma once

#include "Core/Index/IndexRecords.h"
#include "Platform/Trash.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace qmtest {

// A freedesktop Trash folder built by hand: items in "files/", their records in "info/".
struct FakeTrash {
    QString path;

    explicit FakeTrash(const QString& trashPath) : path(trashPath)
    {
        QDir().mkpath(path + QStringLiteral("/files"));
        QDir().mkpath(path + QStringLiteral("/info"));
    }

    QString file(const QString& name) const { return path + QStringLiteral("/files/") + name; }
    QString info(const QString& name) const { return path + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"); }

    // A file item of `bytes` bytes, with an info file dated `deleted` (none when invalid).
    void addFile(const QString& name, qint64 bytes, const QDateTime& deleted = QDateTime::currentDateTime()) const
    {
        writeFile(file(name), QByteArray(bytes, 'x'));
        if (deleted.isValid())
            writeInfo(name, "[Trash Info]\nPath=/home/someone/" + name.toUtf8() + "\nDeletionDate="
                                + deleted.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n");
    }
    void writeInfo(const QString& name, const QByteArray& bytes) const { writeFile(info(name), bytes); }

    static bool exists(const QString& p)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
    }
    static bool link(const QString& target, const QString& at)
    {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
    }
};

// A mounted volume's identity; `mount` "/" with `boot` for the startup volume.
inline qm::VolumeIdentity mountedVolume(const QString& id, const QString& mount, bool boot = false)
{
    qm::VolumeIdentity v;
    v.id = id;
    v.name = id;
    v.mountPoint = mount;
    v.isBoot = boot;
    v.isMounted = true;
    return v;
}

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace qmtest
