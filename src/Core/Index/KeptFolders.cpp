#include "Core/Index/KeptFolders.h"

#include "Core/Index/FolderReading.h"
#include "Core/Index/ScanContext.h"
#include "Core/Index/StorageScanner.h"

namespace qm {

namespace {

using folders::atOrBelow;

// A set lookup by a view: the key shares the view's characters.
bool contains(const QSet<QString>& set, QStringView key)
{
    return set.contains(QString::fromRawData(key.data(), key.size()));
}

} // namespace

KeptFolders::KeptFolders(const IndexScope::Configuration& configuration, const ScanContext& context,
                         qsizetype expectedParents)
    : m_configuration(configuration)
    , m_context(context)
    , m_caches(IndexScope::simulatorCaches(configuration.home))
{
    m_passes.reserve(expectedParents);
}

bool KeptFolders::keeps(const QString& path, bool hasChildren)
{
    if (StorageScanner::shouldSkip(path, std::nullopt, m_context))
        return false;
    // A folder passed whole gets its verdict from the activity rules alone, and those keep every folder.
    if (passesWhole(path, hasChildren))
        return true;
    const auto v = IndexScope::verdict(path, m_configuration);
    using K = IndexScope::DirectoryVerdict::Kind;
    // A collapsed block keeps the record of its root only, and only for build output.
    return v.kind != K::hidden
           && !(v.kind == K::collapsed && (v.path != path || v.rule != IndexScope::Rule::buildOutput));
}

bool KeptFolders::passesWhole(QStringView path, bool remember)
{
    if (auto it = m_passes.constFind(path); it != m_passes.constEnd())
        return *it;
    bool passes = false;
    if (!m_caches.isEmpty() && atOrBelow(path, m_caches)) {
        passes = false;
    } else if (path == u"/") {
        passes = true;
    } else if (const qsizetype slash = path.lastIndexOf(u'/'); slash >= 0 && slash < path.size() - 1) {
        passes = isPlainName(path.mid(slash + 1)) && passesWhole(path.left(std::max<qsizetype>(slash, 1)), true);
    }
    if (remember)
        m_passes.insert(path, passes);
    return passes;
}

// None of the folder rules acts on a folder of this name or below it. Hidden names count as known
// whether hidden folders are indexed or not: the full verdict decides about those.
bool KeptFolders::isPlainName(QStringView name)
{
    if (IndexScope::isHiddenName(name) || contains(IndexScope::derivedDataNames(), name)
        || contains(IndexScope::buildFolderNames(), name))
        return false;
    const QStringView ext = IndexScope::lowerExtension(name, m_extension);
    return ext.isEmpty()
           || (!contains(IndexScope::mediaLibraryExtensions(), ext) && !contains(IndexScope::packageExtensions(), ext));
}

} // namespace qm
