/*
 * Turns an archive failure into the sentence a person reads and the optional extra text behind it.
 * Both methods choose by the error's kind and read just the fields that kind fills. Wording is
 * translated and sizes are formatted at each call, so nothing is cached in the error.
 */
#include "Core/Archive/ArchiveError.h"

#include "Core/Format/ByteFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

namespace {

QString archiveErrorText(const char* text)
{
    return QCoreApplication::translate("Archive", text);
}

// A path ending in a slash gives an empty name.
QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// The switch has no default, so a compiler can point out a kind added without a text. The empty
// string at the end is reached only by a value outside the enumeration.
QString ArchiveError::message() const
{
    switch (kind) {
    case Kind::corruptedArchive:
        return archiveErrorText("Quillmoor couldn\u2019t extract this archive because the archive appears to be damaged.");
    case Kind::unsupportedMethod:
        return archiveErrorText("This archive is compressed with a method Quillmoor doesn\u2019t support yet (%1).").arg(text);
    case Kind::permissionDenied:
        return archiveErrorText("Quillmoor doesn\u2019t have permission to access \u201c%1\u201d.").arg(lastComponent(path));
    case Kind::insufficientDiskSpace:
        // Both sizes go into one arg call, so the second is never substituted into the text of the
        // first.
        return archiveErrorText("There isn\u2019t enough room to extract this archive. It needs %1 and there is %2 free.")
            .arg(ByteFormat::string(needed), ByteFormat::string(available));
    case Kind::unsafePath:
        return archiveErrorText("\u201c%1\u201d tried to write outside the destination folder and was left out.").arg(text);
    case Kind::destinationConflict:
        // Only the first item in the way is named, however many there are.
        return archiveErrorText("\u201c%1\u201d already exists.").arg(items.isEmpty() ? QString() : lastComponent(items.first()));
    case Kind::unknown:
        return archiveErrorText("Quillmoor couldn\u2019t extract this archive.");
    case Kind::invalidArchive:
        return archiveErrorText("This file isn\u2019t an archive Quillmoor can open.");
    case Kind::passwordRequired:
        return archiveErrorText("This archive is password protected.");
    case Kind::cancelled:
        return archiveErrorText("The extraction was cancelled.");
    }
    return {};
}

std::optional<QString> ArchiveError::details() const
{
    switch (kind) {
    case Kind::corruptedArchive:
    case Kind::unsafePath:
    case Kind::unknown:
        // An empty detail still comes back as a present but empty string, not as nullopt.
        return text;
    case Kind::permissionDenied:
        return path;
    default:
        return std::nullopt;
    }
}

} // namespace qm
