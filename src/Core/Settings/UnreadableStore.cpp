#include "Core/Settings/UnreadableStore.h"

#include "Platform/Defaults.h"
#include "Platform/FileSetAside.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QSet>

#include <mutex>

namespace qm {

Q_LOGGING_CATEGORY(lcUnreadable, "quillmoor.unreadable")

namespace {

struct Protected {
    std::mutex lock;
    QSet<QString> paths;
};

Protected& protectedPaths()
{
    static Protected p;
    return p;
}

QString normalised(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

void setProtected(const QString& path, bool on)
{
    Protected& p = protectedPaths();
    std::lock_guard guard(p.lock);
    if (on)
        p.paths.insert(normalised(path));
    else
        p.paths.remove(normalised(path));
}

// The copy keeps the original where it is; QFile::copy never replaces an existing item.
std::optional<QString> copyAside(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    // Only a regular file's bytes are copied: reading a FIFO would block for ever.
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    const qint64 seconds = now.toSecsSinceEpoch();
    for (int attempt = 0; attempt < FileSetAside::maxAttempts; ++attempt) {
        const QString candidate =
            info.dir().filePath(FileSetAside::candidateName(info.fileName(), seconds, attempt));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        if (QFile::copy(path, candidate))
            return candidate;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> UnreadableStore::setAside(const QString& path, const QDateTime& now)
{
    const QString moved = FileSetAside::setAside(path, now);
    if (!moved.isEmpty()) {
        setProtected(path, false);
        return moved;
    }
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (const auto copied = copyAside(path, now)) {
        qCWarning(lcUnreadable) << "could not move" << path << "aside; copied it to" << *copied;
        setProtected(path, false);
        return copied;
    }
    qCWarning(lcUnreadable) << "could not set" << path << "aside; it will not be overwritten";
    setProtected(path, true);
    return std::nullopt;
}

bool UnreadableStore::mayOverwrite(const QString& path)
{
    Protected& p = protectedPaths();
    std::lock_guard guard(p.lock);
    return !p.paths.contains(normalised(path));
}

std::optional<QJsonArray> UnreadableStore::jsonArray(const QString& key, Defaults& store)
{
    const QVariant stored = store.value(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() == QMetaType::QByteArray) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(stored.toByteArray(), &error);
        if (error.error == QJsonParseError::NoError && document.isArray())
            return document.array();
    }
    keepUnreadable(key, store);
    return std::nullopt;
}

void UnreadableStore::keepUnreadable(const QString& key, Defaults& store)
{
    const QString copyKey = unreadableKey(key);
    if (store.contains(copyKey))
        return;
    const QVariant stored = store.value(key);
    if (stored.isValid())
        store.setValue(copyKey, stored);
}

} // namespace qm
