#include "Models/FileItem.h"
#include "Platform/NativePath.h"

#include "Models/NameTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace qm {

namespace {

std::atomic<bool> g_showsExtensions{true};

QDateTime fromStatx(const struct statx_timestamp& ts)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000, Qt::UTC);
}

QString contentTypeOf(const QString& name, mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("inode/directory");
    if (S_ISLNK(mode))
        return QStringLiteral("inode/symlink"); // a link whose target is gone
    if (S_ISFIFO(mode))
        return QStringLiteral("inode/fifo");
    if (S_ISSOCK(mode))
        return QStringLiteral("inode/socket");
    if (S_ISCHR(mode))
        return QStringLiteral("inode/chardevice");
    if (S_ISBLK(mode))
        return QStringLiteral("inode/blockdevice");
    // By name only: reading every file's head would make listings as slow as the disk.
    return NameTypes::contentType(name);
}

std::optional<FileItem> build(int dirFd, const char* entry, const QString& path, QString name)
{
    constexpr unsigned mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_BLOCKS;
    struct statx st {};
    if (::statx(dirFd, entry, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, mask, &st) != 0)
        return std::nullopt;
    const bool isLink = S_ISLNK(st.stx_mode);
    if (isLink) {
        // A link shows what it points at, as a desktop user expects; a dangling one stays a link.
        struct statx target {};
        if (::statx(dirFd, entry, AT_NO_AUTOMOUNT, mask, &target) == 0)
            st = target;
    }

    FileItem item;
    item.path = path;
    item.name = std::move(name);
    item.isSymbolicLink = isLink;
    item.isDirectory = S_ISDIR(st.stx_mode);
    item.isPackage = false; // Linux has no bundles: a folder is always a folder
    item.isHidden = item.name.startsWith(QLatin1Char('.'));
    if (!item.isDirectory) {
        if (st.stx_mask & STATX_SIZE)
            item.size = qint64(st.stx_size);
        else if (st.stx_mask & STATX_BLOCKS)
            item.size = qint64(st.stx_blocks) * 512;
    }
    item.modified = (st.stx_mask & STATX_MTIME) ? fromStatx(st.stx_mtime) : FileItem::distantPast();
    item.created = (st.stx_mask & STATX_BTIME) ? fromStatx(st.stx_btime) : item.modified;
    // Linux records no date added: the birth time stands for it where the file system keeps one,
    // as it does for the index's arrival; otherwise there is none.
    if (st.stx_mask & STATX_BTIME)
        item.added = fromStatx(st.stx_btime);
    item.type = contentTypeOf(item.name, st.stx_mode);
    item.kind = FileKind::classify(item.type, item.isDirectory);
    return item;
}

QString lastComponent(const QString& path)
{
    const qsizetype end = path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.size() - 1 : path.size();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

} // namespace

std::optional<FileItem> FileItem::make(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray native = NativePath::encode(path);
    return build(AT_FDCWD, native.constData(), path, lastComponent(path));
}

std::optional<FileItem> FileItem::make(int dirFd, const QByteArray& name, const QString& path)
{
    // The caller has decoded the name into `path` already; taking it from there saves decoding twice.
    return build(dirFd, name.constData(), path, lastComponent(path));
}

QUrl FileItem::url() const { return NativePath::fileUrl(path); }

QString FileItem::extension() const
{
    const QString last = lastComponent(path);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return last.mid(dot + 1);
}

QString FileItem::displayName() const
{
    if (showsExtensions() || isDirectory)
        return name;
    const QString ext = extension();
    if (ext.isEmpty())
        return name;
    const QString last = lastComponent(path);
    const QString stem = last.left(last.size() - ext.size() - 1);
    return stem.isEmpty() ? name : stem;
}

QString FileItem::typeDescription() const
{
    if (!type.isEmpty())
        return TypeNames::name(type);
    if (isDirectory)
        return QCoreApplication::translate("FileItem", "Folder");
    return extension().toUpper();
}

QString FileItem::typeLabel() const
{
    if (isDirectory)
        return QCoreApplication::translate("FileItem", "Folder");
    const QString ext = extension();
    if (!ext.isEmpty())
        return ext.toUpper();
    const QString description = typeDescription();
    return description.isEmpty() ? kind.label() : description;
}

bool FileItem::showsExtensions()
{
    return g_showsExtensions.load(std::memory_order_relaxed);
}

void FileItem::setShowsExtensions(bool shows)
{
    g_showsExtensions.store(shows, std::memory_order_relaxed);
}

QDateTime FileItem::distantPast()
{
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

bool FileItem::operator==(const FileItem& o) const
{
    return path == o.path && size == o.size && modified == o.modified && added == o.added
        && childCount == o.childCount && media == o.media && displayIndex == o.displayIndex;
}

size_t qHash(const FileItem& item, size_t seed)
{
    return qHash(item.path, seed);
}

QString TypeNames::name(const QString& contentType)
{
    static std::mutex lock;
    static QHash<QString, QString> cache;
    {
        std::lock_guard guard(lock);
        const auto it = cache.constFind(contentType);
        if (it != cache.constEnd())
            return *it;
    }
    // Looked up outside the lock; two threads may both fetch one description and store the same text.
    const QString description = QMimeDatabase().mimeTypeForName(contentType).comment();
    std::lock_guard guard(lock);
    cache.insert(contentType, description);
    return description;
}

} // namespace qm
