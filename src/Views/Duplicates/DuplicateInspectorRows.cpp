/*
 * Builds label and value rows describing one copy of a duplicated file and the content the copies
 * share. Each function starts from the index's entry, which is always there, and adds what the
 * optional disk record and media facts can supply. A fact that is absent drops its row instead of
 * leaving a blank one, so the number of rows varies.
 */
#include "DuplicateInspectorRows.h"

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMimeDatabase>

namespace qm {

namespace {

// These are plain functions without a tr() of their own, so the translation context is named by
// hand. The direct translate() calls below must use the same context.
QString duplicateInspectorText(const char* text)
{
    return QCoreApplication::translate("DuplicateInspector", text);
}

} // namespace

// The caller supplies the date and folder formatting, which keeps this function free of any clock
// or home folder. Only the full path is flagged mono.
QList<DuplicateInspectorField> DuplicateInspectorRows::thisCopy(
    const FileEntry& entry, const std::optional<FileItem>& item, const Stamp& stamp,
    const std::function<QString(const QString&)>& breadcrumb)
{
    QList<DuplicateInspectorField> rows{
        {duplicateInspectorText("Location"), breadcrumb(parentPath(entry.path)), false},
        {duplicateInspectorText("Full path"), entry.path, true},
    };
    // A record from the disk takes precedence over the index for the modified time. Without one
    // there is no "Created" row, and the index's time is converted from its reference-date form.
    if (item) {
        rows.append({duplicateInspectorText("Created"), stamp(item->created), false});
        rows.append({duplicateInspectorText("Modified"), stamp(item->modified), false});
    } else {
        rows.append({duplicateInspectorText("Modified"), stamp(DayIndex::dateFromReference(entry.modified)), false});
    }
    return rows;
}

QString DuplicateInspectorRows::kindText(const FileEntry& entry, const std::optional<FileItem>& item)
{
    // An unknown raw kind falls back to "other", so a copy that is gone still gets a label.
    if (!item)
        return FileKind::fromRawValue(entry.kind).value_or(FileKind::other).label();
    if (item->type.isEmpty()) {
        if (item->isDirectory)
            return duplicateInspectorText("Folder");
        // The dot must come after the first character of the file name. "/a/photo.jpg" has its
        // slash at 2 and dot at 8, giving "JPG"; "/a/.bashrc" has its dot at 3, right after the
        // slash, and gives an empty text, as does "/a.b/file", whose dot belongs to the folder.
        const qsizetype slash = item->path.lastIndexOf(QLatin1Char('/'));
        const qsizetype dot = item->path.lastIndexOf(QLatin1Char('.'));
        return dot > slash + 1 ? item->path.mid(dot + 1).toUpper() : QString();
    }
    // A type the MIME database does not know, or knows without a description, is shown by its raw
    // name.
    const QMimeType type = QMimeDatabase().mimeTypeForName(item->type);
    return type.isValid() && !type.comment().isEmpty() ? type.comment() : item->type;
}

QList<DuplicateInspectorField> DuplicateInspectorRows::theFile(const FileEntry& entry,
                                                               const std::optional<FileItem>& item,
                                                               const std::optional<MediaInfo>& media)
{
    const QLocale locale;
    QList<DuplicateInspectorField> rows{
        {duplicateInspectorText("Kind"), kindText(entry, item), false},
        {duplicateInspectorText("Size"), ByteFormat::string(entry.bytes), false},
        {duplicateInspectorText("Exactly"),
         QCoreApplication::translate("DuplicateInspector", "%1 bytes").arg(locale.toString(entry.bytes)), true},
    };
    if (!media)
        return rows;
    // Each media fact is tested on its own, for presence and for a usable value, so a zero rate or
    // empty codec adds no row.
    if (const std::optional<QString> resolution = media->resolutionLabel())
        rows.append({duplicateInspectorText("Resolution"), *resolution, false});
    if (media->duration > 0)
        rows.append({duplicateInspectorText("Duration"), MediaInfo::time(media->duration), false});
    if (media->codec && !media->codec->isEmpty())
        rows.append({duplicateInspectorText("Codec"), *media->codec, false});
    if (media->frameRate && *media->frameRate > 0)
        rows.append({duplicateInspectorText("Frame rate"),
                     QCoreApplication::translate("DuplicateInspector", "%1 fps").arg(*media->frameRate, 0, 'f', 2), false});
    // The rate is divided down from hertz and shown with one decimal: 44100 becomes "44.1 kHz".
    if (media->sampleRate && *media->sampleRate > 0)
        rows.append({duplicateInspectorText("Sample rate"),
                     QCoreApplication::translate("DuplicateInspector", "%1 kHz").arg(*media->sampleRate / 1000.0, 0, 'f', 1),
                     false});
    if (media->channels && *media->channels >= 1)
        rows.append({duplicateInspectorText("Channels"), locale.toString(*media->channels), false});
    return rows;
}

} // namespace qm
