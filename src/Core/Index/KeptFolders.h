#pragma once

// Which of a stored index's folder records the current folder rules keep: the load asks it once for
// every record, hundreds of thousands of them. A folder whose parent the rules pass whole (no build
// output, derived data, media library, package or hidden folder on the way) and whose own name none
// of those rules knows is kept without further work; only the others take the full verdict. The
// answers of folders with children are remembered by their paths' characters, never copied, so every
// path handed in must outlive this value. One thread; it cannot fail.

#include "Core/Index/IndexScope.h"

#include <QHash>
#include <QString>
#include <QStringView>

namespace qm {

struct ScanContext;

class KeptFolders {
public:
    // `expectedParents`: how many folders will be remembered (those with children), for sizing.
    KeptFolders(const IndexScope::Configuration& configuration, const ScanContext& context,
                qsizetype expectedParents);

    // Whether the record of `path` (normal form) stays; `hasChildren` says whether records below it
    // may ask about it.
    bool keeps(const QString& path, bool hasChildren);

private:
    // Whether the rules pass `path` whole: every piece of it is a name no folder rule knows and it
    // lies outside the collapsed caches folder. No for anything it cannot tell cheaply.
    bool passesWhole(QStringView path, bool remember);
    bool isPlainName(QStringView name);

    const IndexScope::Configuration& m_configuration;
    const ScanContext& m_context;
    QString m_caches;
    QHash<QStringView, bool> m_passes;
    QString m_extension;   // reused buffer
};

} // namespace qm
