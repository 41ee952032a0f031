/*
 * Derives each text of a row or grid cell from a single file record, testing the most specific
 * fact first and falling back to a more general text or a mark. The functions keep no state; the
 * cells for duration and tempo also return a tone, so the drawing code can tell a value from a
 * mark without comparing strings.
 */
#include "FileRowText.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/DateStamps.h"

#include <QCoreApplication>

namespace qm::FileRowText {

namespace {
const QString emDash(QChar(0x2014));
const QString enDash(QChar(0x2013));
const QString middleDot(QChar(0x00B7));

QString fileRowTextText(const char* text)
{
    // The context is fixed to "FileRow", so translations of these texts have to be filed under
    // that name.
    return QCoreApplication::translate("FileRow", text);
}
} // namespace

QString title(const FileItem& item)
{
    if (item.media && item.media->title && !item.media->title->isEmpty())
        return *item.media->title;
    return item.displayName();
}

QString subtitle(const FileItem& item, bool deepSearchShown)
{
    if (item.isDirectory) {
        // An unknown count is not the same as zero: an empty folder that has been counted still
        // goes through itemCountText().
        if (!item.childCount)
            return fileRowTextText("Folder");
        return itemCountText(*item.childCount);
    }
    if (item.media) {
        const QString line = item.media->subtitleLine();
        if (!line.isEmpty())
            return line;
    }
    if (deepSearchShown) {
        const int slash = item.path.lastIndexOf(QLatin1Char('/'));
        // For "/Music/Sets/a.wav" the parent is "/Music/Sets" and the name "Sets". For "/a.wav"
        // the slash is at 0, the parent becomes "/", the name comes out empty and "/" is shown.
        const QString parent = slash > 0 ? item.path.left(slash) : QStringLiteral("/");
        const int cut = parent.lastIndexOf(QLatin1Char('/'));
        const QString name = parent.mid(cut + 1);
        return name.isEmpty() ? QStringLiteral("/") : name;
    }
    const QString description = item.typeDescription();
    if (!description.isEmpty())
        return description;
    return item.kind.label();
}

QString codec(const FileItem& item)
{
    if (item.media && item.media->codec)
        return *item.media->codec;
    return {};
}

QString added(const FileItem& item)
{
    if (!item.added || !item.added->isValid())
        return emDash;
    return listStamp(*item.added);
}

QString modified(const FileItem& item)
{
    if (!item.modified.isValid())
        return emDash;
    return listStamp(item.modified);
}

Cell duration(const FileItem& item)
{
    if (!item.media)
        return item.kind.isPlayable() ? Cell{enDash, CellTone::pending} : Cell{emDash, CellTone::absent};
    return {MediaInfo::time(item.media->duration), CellTone::value};
}

Cell bpm(const FileItem& item)
{
    if (item.media) {
        if (const auto label = item.media->bpmLabel())
            return {*label, CellTone::value, item.media->bpmIsEstimated};
    }
    // Also reached by audio whose media record carries no tempo label, so it keeps the pending
    // dot.
    if (item.kind == FileKind::audio)
        return {middleDot, CellTone::pending};
    return {emDash, CellTone::absent};
}

QString gridFacts(const FileItem& item)
{
    return item.typeLabel() + QLatin1Char(' ') + middleDot + QLatin1Char(' ') + sizeLabel(item);
}

} // namespace qm::FileRowText
