#pragma once

// The one failure type of archive reading and extraction. Each case carries what its user-facing
// text needs; `message()` builds that text, so no caller words an archive failure itself. A plain
// value, passed freely between the extraction thread and the main thread. `details()` is the extra
// text a notice shows on request (the diagnostic of a damaged archive, the path of a refused item).
//
// Inside the archive area the reader and the extractor throw it (never past the area's boundary:
// the public operations return `ArchiveResult`).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace qm {

struct ArchiveError {
    enum class Kind {
        corruptedArchive,
        unsupportedMethod,
        permissionDenied,
        insufficientDiskSpace,
        unsafePath,
        destinationConflict,
        unknown,
        invalidArchive,
        passwordRequired,
        cancelled,
    };

    Kind kind = Kind::unknown;
    QString text;               // detail, method name, entry name
    QString path;               // the item of permissionDenied
    QStringList items;          // destinationConflict
    std::int64_t needed = 0;    // insufficientDiskSpace
    std::int64_t available = 0;

    static ArchiveError corrupted(const QString& detail) { return {Kind::corruptedArchive, detail}; }
    static ArchiveError unsupported(const QString& method) { return {Kind::unsupportedMethod, method}; }
    static ArchiveError permission(const QString& path) { return {Kind::permissionDenied, {}, path}; }
    static ArchiveError noRoom(std::int64_t needed, std::int64_t available)
    {
        return {Kind::insufficientDiskSpace, {}, {}, {}, needed, available};
    }
    static ArchiveError unsafe(const QString& entry) { return {Kind::unsafePath, entry}; }
    static ArchiveError conflict(const QStringList& items) { return {Kind::destinationConflict, {}, {}, items}; }
    static ArchiveError unknownError(const QString& detail) { return {Kind::unknown, detail}; }
    static ArchiveError invalid() { return {Kind::invalidArchive}; }
    static ArchiveError password() { return {Kind::passwordRequired}; }
    static ArchiveError stopped() { return {Kind::cancelled}; }

    // The user-facing text; sizes follow the size units chosen at the moment it is read.
    QString message() const;
    // The text shown on request: the detail of corruptedArchive, unsafePath and unknown, the path of
    // permissionDenied; none otherwise.
    std::optional<QString> details() const;
    // Whether a notice about it offers "Choose Another Folder…".
    bool offersAnotherFolder() const { return kind == Kind::permissionDenied || kind == Kind::insufficientDiskSpace; }

    bool operator==(const ArchiveError&) const = default;
};

// What a public archive operation gives back: its value, or the error that stopped it.
template <class T>
using ArchiveResult = std::variant<T, ArchiveError>;

template <class T>
const ArchiveError* errorOf(const ArchiveResult<T>& result) { return std::get_if<ArchiveError>(&result); }
template <class T>
const T* valueOf(const ArchiveResult<T>& result) { return std::get_if<T>(&result); }

} // namespace qm
