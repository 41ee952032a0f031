#include "Core/Account/SettingsMerge.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace qm::SettingsMerge {

namespace {

// Counts user-perceived characters (grapheme clusters), stopping once past `limit`.
bool longerThan(const QString& text, int limit)
{
    if (text.size() <= limit)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        if (++count > limit)
            return true;
    return false;
}

} // namespace

double sanitisedTime(double seconds, double now)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return std::min(seconds, now + kFutureAllowance);
}

SyncEntries sanitised(const SyncEntries& entries, double now)
{
    SyncEntries clean;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        SyncEntry entry = it.value();
        entry.changedAt = sanitisedTime(entry.changedAt, now);
        if (const QString* text = std::get_if<QString>(&entry.value); text && longerThan(*text, kMaximumTextLength))
            continue;
        if (QStringList* list = std::get_if<QStringList>(&entry.value)) {
            // Cut first, then drop the long items: the list is not refilled from beyond the cut.
            if (list->size() > kMaximumListItems)
                list->resize(kMaximumListItems);
            list->removeIf([](const QString& item) { return longerThan(item, kMaximumTextLength); });
        }
        clean.insert(it.key(), std::move(entry));
    }
    return clean;
}

SyncEntries merge(const SyncEntries& local, const SyncEntries& remote)
{
    SyncEntries merged = remote;
    for (auto it = local.begin(); it != local.end(); ++it) {
        const auto theirs = merged.constFind(it.key());
        // A tie goes to the backend, so every computer settles on the same entry.
        if (theirs == merged.cend() || theirs->changedAt < it->changedAt)
            merged.insert(it.key(), it.value());
    }
    return merged;
}

} // namespace qm::SettingsMerge
