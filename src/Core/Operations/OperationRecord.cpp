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
    const bool one = succeeded == 1;
    QString text;
    if (cancelled) {
        // Not "Copied 0 items": the user stopped it, and what landed before the stop stays.
        text = succeeded == 0 ? tr("Cancelled \u00b7 nothing kept")
                              : countText(succeeded, tr("Cancelled \u00b7 %n item kept"), tr("Cancelled \u00b7 %n items kept"));
        if (succeeded > 0 && destination)
            text += QStringLiteral(" ") + tr("in %1").arg(QFileInfo(*destination).fileName());
        if (failed >= 1)
            text += QStringLiteral(" \u00b7 ") + tr("%1 failed").arg(failed);
        return text;
    }
    switch (kind) {
    case FileOperationKind::copy: text = one ? tr("Copied %1 item") : tr("Copied %1 items"); break;
    case FileOperationKind::move: text = one ? tr("Moved %1 item") : tr("Moved %1 items"); break;
    case FileOperationKind::trash: text = one ? tr("Moved %1 item to the Trash") : tr("Moved %1 items to the Trash"); break;
    case FileOperationKind::rename: text = one ? tr("Renamed %1 item") : tr("Renamed %1 items"); break;
    case FileOperationKind::extract: text = one ? tr("Extracted %1 item") : tr("Extracted %1 items"); break;
    }
    text = text.arg(succeeded);
    if (destination)
        text += QStringLiteral(" to ") + QFileInfo(*destination).fileName();
    if (failed >= 1)
        text += QStringLiteral(" \u00b7 ") + tr("%1 failed").arg(failed);
    return text;
}

ItemProbe OperationRecord::standardProbe(const QString& path)
{
    struct stat st;
    if (::lstat(NativePath::encode(path).constData(), &st) == 0)
        return ItemProbe::present;
    return (errno == ENOENT || errno == ENOTDIR) ? ItemProbe::missing : ItemProbe::unreadable;
}

QString OperationRecord::currentPlace(int index) const
{
    if (index < 0 || index >= landed.size())
        return {};
    return relocationOf(landed).relocated(landed[index].to, index + 1);
}

LandedState OperationRecord::landedState(const Probe& probe) const
{
    const PathRelocation relocation = relocationOf(landed);
    bool unreadable = false;
    const int count = std::min<int>(int(landed.size()), probeLimit);
    for (int i = 0; i < count; ++i) {
        switch (probe(relocation.relocated(landed[i].to, i + 1))) {
        case ItemProbe::missing: return LandedState::changed;
        case ItemProbe::unreadable: unreadable = true; break;
        case ItemProbe::present: break;
        }
    }
    return unreadable ? LandedState::unreadable : LandedState::intact;
}

} // namespace qm
