#pragma once

// Reading and writing the duplicate finder's two small store files. A link, FIFO, socket or folder
// in a file's place is never opened: like a file that cannot be decoded, it is set aside once
// (renamed within its folder) and the store starts empty. A path whose set-aside failed is never
// written, so nothing unreadable is lost. Any thread.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace qm::DuplicateStoreFiles {

// The support folder's file `name`.
QString supportPath(const QString& name);

// The decoded value, or nothing (missing, unreadable, set aside).
template <class T>
std::optional<T> load(const QString& path, const std::function<std::optional<T>(const QByteArray&)>& decode);

// Reads the bytes: nothing when missing or unreadable; a non-regular file is set aside.
std::optional<QByteArray> read(const QString& path);
void setAside(const QString& path);
// Atomic replace; false when it failed or the path is protected.
bool write(const QString& path, const QByteArray& bytes);
void remove(const QString& path);

template <class T>
std::optional<T> load(const QString& path, const std::function<std::optional<T>(const QByteArray&)>& decode)
{
    const std::optional<QByteArray> bytes = read(path);
    if (!bytes)
        return std::nullopt;
    std::optional<T> value = decode(*bytes);
    if (!value)
        setAside(path);
    return value;
}

} // namespace qm::DuplicateStoreFiles
