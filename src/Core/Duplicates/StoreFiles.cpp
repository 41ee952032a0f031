#include "Core/Duplicates/StoreFiles.h"

#include "Core/Settings/RuntimeEnvironment.h"
#include "Core/Settings/UnreadableStore.h"
#include "Platform/NativePath.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/StoredFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace qm::DuplicateStoreFiles {

namespace {
// The stores are a few hundred kilobytes at most (20,000 paths); anything far larger is not ours.
constexpr qint64 maxStoreBytes = 64 * 1024 * 1024;
} // namespace

QString supportPath(const QString& name)
{
    return QDir(RuntimeEnvironment::supportDirectory()).filePath(name);
}

std::optional<QByteArray> read(const QString& path)
{
    const StoredFile::Contents contents = StoredFile::read(path, maxStoreBytes);
    switch (contents.status) {
    case StoredFile::Status::Opened:
        if (contents.tooLarge) {
            setAside(path);
            return std::nullopt;
        }
        return contents.bytes;
    case StoredFile::Status::NotRegular:
        setAside(path);
        return std::nullopt;
    case StoredFile::Status::Missing:
    case StoredFile::Status::Unreadable:
        break;
    }
    return std::nullopt;
}

void setAside(const QString& path)
{
    UnreadableStore::setAside(path);
}

bool write(const QString& path, const QByteArray& bytes)
{
    if (!UnreadableStore::mayOverwrite(path))
        return false;
    // Something other than a regular file put in the store's place since it was read is kept aside
    // for a look (the write would replace it as a name, never write through it).
    struct stat st {};
    if (::lstat(NativePath::encode(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        setAside(path);
        if (!UnreadableStore::mayOverwrite(path))
            return false;
    }
    return OwnFileWriter::writeFile(path, bytes);
}

void remove(const QString& path)
{
    struct stat st {};
    if (::lstat(NativePath::encode(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return;
    // unlink removes a link itself, never what it points to.
    ::unlink(NativePath::encode(path).constData());
}

} // namespace qm::DuplicateStoreFiles
