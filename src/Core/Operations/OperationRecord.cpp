/*
 * Words the history line of an ended job and works out where its items lie now. Both location
 * methods turn the landed pairs into a PathRelocation and carry each item's landing path through
 * the pairs after its own. landedState() then hands those paths to a probe and folds the answers
 * into one state.
 */
#include "Core/Operations/OperationRecord.h"

#include "Core/Format/CountText.h"
#include "Core/Operations/OperationTexts.h"
#include "Platform/NativePath.h"

#include "Core/Operations/PathRelocation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace qm {

namespace {

using operationtexts::tr;

// Keeps the order of `landed`, because callers use an index into that list as a position in the
// relocation.
PathRelocation relocationOf(const QList<LandedPair>& landed)
{
    QList<PathMove> moves;
    moves.reserve(landed.size());
    for (const LandedPair& pair : landed)
        moves.append(PathMove{pair.from, pair.to});
    return PathRelocation(moves);
}

} // namespace

QString OperationRecord::summary() const
{
    // One item reads as one ("Copied 1 item"), as the English texts do once localised.
    QString text;
    // Tested before the kind, so a cancelled copy and a cancelled move read alike. Two items kept
    // in /home/Projects with one failure give "Cancelled · 2 items kept in Projects · 1 failed".
    if (cancelled) {
        // Not "Copied 0 items": the user stopped it, and what landed before the stop stays.
        text = succeeded == 0 ? tr("Cancelled \u00b7 nothing kept")
                              : countText(succeeded, tr("Cancelled \u00b7 %n item kept"), tr("Cancelled \u00b7 %n items kept"));
        if (succeeded > 0 && destination)
            text += QStringLiteral(" ") + tr("in %1").arg(QFileInfo(*destination).fileName());
        if (failed >= 1)
            text += QStringLiteral(" \u00b7 ") + countText(failed, tr("%n failed"), tr("%n failed"));
        return text;
    }
    switch (kind) {
    case FileOperationKind::copy: text = countText(succeeded, tr("Copied %n item"), tr("Copied %n items")); break;
    case FileOperationKind::move: text = countText(succeeded, tr("Moved %n item"), tr("Moved %n items")); break;
    case FileOperationKind::trash:
        text = countText(succeeded, tr("Moved %n item to the Trash"), tr("Moved %n items to the Trash"));
        break;
    case FileOperationKind::rename: text = countText(succeeded, tr("Renamed %n item"), tr("Renamed %n items")); break;
    case FileOperationKind::extract: text = countText(succeeded, tr("Extracted %n item"), tr("Extracted %n items")); break;
    }
    if (destination)
        text += QStringLiteral(" to ") + QFileInfo(*destination).fileName();
    if (failed >= 1)
        text += QStringLiteral(" \u00b7 ") + countText(failed, tr("%n failed"), tr("%n failed"));
    return text;
}

ItemProbe OperationRecord::standardProbe(const QString& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // present.
    if (::lstat(NativePath::encode(path).constData(), &st) == 0)
        return ItemProbe::present;
    // ENOTDIR means that a parent in the path is no longer a folder, so the item cannot be there;
    // other errors, such as denied access, leave the question open.
    return (errno == ENOENT || errno == ENOTDIR) ? ItemProbe::missing : ItemProbe::unreadable;
}

QString OperationRecord::currentPlace(int index) const
{
    if (index < 0 || index >= landed.size())
        return {};
    // Starts after the item's own pair: if pair 0 landed at /a/x and pair 1 moved /a to /b, index
    // 0 gives /b/x.
    return relocationOf(landed).relocated(landed[index].to, index + 1);
}

LandedState OperationRecord::landedState(const Probe& probe) const
{
    const PathRelocation relocation = relocationOf(landed);
    bool unreadable = false;
    // With 300 landed items the last 44 are not probed, though their moves still count in the
    // relocation.
    const int count = std::min<int>(int(landed.size()), probeLimit);
    for (int i = 0; i < count; ++i) {
        switch (probe(relocation.relocated(landed[i].to, i + 1))) {
        case ItemProbe::missing: return LandedState::changed;
        // Only remembered, since a later missing item must still win; with nothing landed the
        // result is intact.
        case ItemProbe::unreadable: unreadable = true; break;
        case ItemProbe::present: break;
        }
    }
    return unreadable ? LandedState::unreadable : LandedState::intact;
}

} // namespace qm
