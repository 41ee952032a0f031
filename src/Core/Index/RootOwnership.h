#pragma once

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QStringView>

namespace qm {

// The index roots in owner order: longer paths first, then roots on mounted volumes, else as given.
// The first root that covers a path owns it, so the deepest root wins.
class RootOwnership {
public:
    RootOwnership() = default;
    explicit RootOwnership(const QList<IndexRoot>& roots);

    const QList<IndexRoot>& roots() const { return m_roots; }
    // The owning root, or nullptr; the pointer lives as long as this value.
    const IndexRoot* owner(QStringView path) const;

private:
    QList<IndexRoot> m_roots;
};

} // namespace qm
