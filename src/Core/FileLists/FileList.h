#pragma once

// A titled list of files and folders the dashboard offers for review and a move to the Trash: one
// row per item (`FilteredFile`) and the list as the sheet shows it (`FilteredFileList`). Plain values,
// built on the main thread by the reclaim, health and kind lists and handed to the sheet whole;
// nothing here is stored and nothing fails.

#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct FilteredFile {
    QString path;      // absolute; the row's identity and the key of ticks and hidden paths
    qint64 bytes = 0;  // 0 for zero-byte files and empty folders
    bool isFolder = false;
    QString trailing;  // the text at the row's end, ready to show (a size or a day); may be empty
    std::optional<QString> detail;   // a short qualifier after the parent folder ("screenshot")

    bool operator==(const FilteredFile&) const = default;
};

struct FilteredFileList {
    QString id;        // "reclaim.", "health." or "kind." and the raw value of its source
    QString title;
    QString note;
    QList<FilteredFile> items;     // display order, as the source gave it
    std::optional<qint64> total;   // the source's full count when it exceeds items.size()

    bool operator==(const FilteredFileList&) const = default;

    // The lists of empty items, whose items are checked again for emptiness before a move.
    bool holdsEmptyItems() const
    {
        return id == QLatin1String("reclaim.emptyItems") || id == QLatin1String("health.emptyFolders")
               || id == QLatin1String("health.zeroByte");
    }
};

} // namespace qm
