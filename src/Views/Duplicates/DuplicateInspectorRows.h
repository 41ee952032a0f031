#pragma once

// The field rows of the duplicate inspector's two fact sections: "This copy" (where it lives, its full
// path, when it was created and modified) and "The file" (kind, size, size to the byte and, for audio
// and video, the media facts that are known). Pure functions of the index's record of the copy, the
// file record read from the disk (none: the copy is gone) and the probed media facts (none: not
// probed); any thread.

#include "Core/Index/FileList.h"
#include "Models/FileItem.h"
#include "Models/MediaInfo.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct DuplicateInspectorField {
    QString label;
    QString value;
    bool mono = false;
    bool operator==(const DuplicateInspectorField&) const = default;
};

struct DuplicateInspectorRows {
    using Stamp = std::function<QString(const QDateTime&)>;
    static QList<DuplicateInspectorField> thisCopy(const FileEntry& entry, const std::optional<FileItem>& item,
                                                   const Stamp& stamp,
                                                   const std::function<QString(const QString&)>& breadcrumb);
    static QList<DuplicateInspectorField> theFile(const FileEntry& entry, const std::optional<FileItem>& item,
                                                  const std::optional<MediaInfo>& media);
    // The kind text: the index's kind without a record; a folder, the extension in upper case, or the
    // name of the content type with one.
    static QString kindText(const FileEntry& entry, const std::optional<FileItem>& item);
};

} // namespace qm
