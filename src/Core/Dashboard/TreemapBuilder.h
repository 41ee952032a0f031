#pragma once

// The drill-down treemap of a volume: every level cut to the folders worth drawing, each level's
// crowd of tiny folders merged into one Other block, and where a click on each folder lands. The cut
// tree is kept once, shared by every copy of the data; the lookup by path points into it. Built on
// any thread, read-only once built.

#include "Core/Dashboard/FolderNode.h"
#include "Core/Dashboard/TreemapLinks.h"
#include "Core/Settings/IntelligenceThresholds.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qm {

struct TreemapData {
    FolderNode entry;
    FolderNode root;
    // The cut tree the lookup's nodes live in (`root` shares its lists).
    std::shared_ptr<const FolderNode> tree;
    // Every node of the cut tree by path (an Other block's members too), with its parent level (an
    // Other block's members have the level, not the block) and, where a click descends further, the
    // level it lands on.
    TreemapLinks links;
    qint64 total = 0;
    Confidence confidence = Confidence::exact;

    static const TreemapData& empty();
    // The path of the Other block held by `folder`.
    static QString otherPath(const QString& folder);
};

namespace TreemapBuilder {
inline constexpr int maximumHops = 4;

TreemapData build(const FolderNode& tree, const QString& primaryRoot, const QStringList& otherRoots,
                  const IntelligenceThresholds& thresholds, const std::function<bool()>& isCancelled = {});
} // namespace TreemapBuilder

} // namespace qm
