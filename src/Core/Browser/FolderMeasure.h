#pragma once

#include "Platform/CancelToken.h"
#include "Models/FileItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm::FolderMeasure {

// Number of visible (not dot-named) direct entries of a folder; nothing when it cannot be listed.
std::optional<int> countEntries(const QString& folder);

// Allocated bytes of the regular files below a folder, hidden ones and package insides included,
// links not followed; stops after `limit` entries. A folder that cannot be read gives 0.
qint64 directorySize(const QString& folder, int limit);

inline constexpr int packageEntryLimit = 80'000;

// Records below `root` whose folded names contain the folded `term`, in walk order, at most
// `limit` of them. Hidden entries are neither reported nor entered unless `includeHidden`.
QList<FileItem> search(const QString& root, const QString& foldedTerm, int limit, bool includeHidden,
                       const CancelToken& cancel = {});

} // namespace qm::FolderMeasure
