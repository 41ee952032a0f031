#pragma once

// Moves the member paths of every collection or shelf in a list through a relocation (where a file
// operation moved them); answers whether any member moved. Pure; any thread.

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

using MemberRelocation = std::function<std::optional<QStringList>(const QStringList&)>;

template <typename Holder>
bool relocateMembers(QList<Holder>& holders, const MemberRelocation& relocation)
{
    bool changed = false;
    for (Holder& holder : holders) {
        if (std::optional<QStringList> moved = relocation(holder.paths)) {
            holder.paths = std::move(*moved);
            changed = true;
        }
    }
    return changed;
}

} // namespace qm
