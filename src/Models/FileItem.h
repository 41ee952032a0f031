#pragma once

#include "Models/FileKind.h"
#include "Models/MediaInfo.h"
#include "Models/SharedOptional.h"

#include <QByteArray>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace qm {

// One listed file-system entry. Identity is the path exactly as it was given (links not resolved).
struct FileItem {
    // Ordering and search keys derived from the name once, when the record is built for a listing,
    // so that sorting and filtering never collate or fold per comparison.
    struct NameKeys {
        QCollatorSortKey collation; // natural, case-insensitive order of `name`
        QString folded;             // `name` folded for case, diacritics and width
    };

    QString path; // the record's id and url
    QString name;
    FileKind kind;
    QString type; // content type (MIME name); empty when the system reports none
    qint64 size = 0;
    QDateTime modified;
    QDateTime created;
    std::optional<QDateTime> added; // the birth time where the file system records one, else none
    bool isDirectory = false;
    bool isPackage = false;
    bool isHidden = false;
    bool isSymbolicLink = false; // the entry itself is a link (its other facts are the target's)
    std::optional<qint64> childCount;
    SharedOptional<MediaInfo> media; // shared: records are copied often, their tags rarely change
    int displayIndex = 0;
    std::shared_ptr<const NameKeys> keys;

    const QString& id() const { return path; }
    QUrl url() const;   // keeps the bytes of a name that is not UTF-8

    // Builds the record of `path`; nothing when the entry cannot be examined.
    static std::optional<FileItem> make(const QString& path);
    // The same for `name` inside the open folder `dirFd` (whose path joined with `name` is `path`);
    // the listing's fast path.
    static std::optional<FileItem> make(int dirFd, const QByteArray& name, const QString& path);

    // The name as shown: without its extension when extensions are hidden (folders keep theirs).
    QString displayName() const;
    // Extension of the last path component without the dot; empty for ".hidden" or "plain".
    QString extension() const;
    QString typeDescription() const; // long type text
    QString typeLabel() const;       // short type text of the list column

    // Process-wide choice whether names show their extensions; written by the settings.
    static bool showsExtensions();
    static void setShowsExtensions(bool shows);

    // The date before every real one: Foundation's distant past (0001-01-01 UTC).
    static QDateTime distantPast();

    // Equal when id, size, modified, added, childCount, media and displayIndex are equal.
    bool operator==(const FileItem& other) const;
};

size_t qHash(const FileItem& item, size_t seed = 0);

// Cached localised descriptions of content types; safe from any thread.
namespace TypeNames {
QString name(const QString& contentType);
}

} // namespace qm

// Every member moves by its bytes (implicitly shared texts and dates, optionals, shared pointers), so
// growing a list of a hundred thousand records is one block move, not a move per record.
Q_DECLARE_TYPEINFO(qm::FileItem, Q_RELOCATABLE_TYPE);
