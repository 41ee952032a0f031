// Rebuildable build output: the flagged build folders of a volume, their kinds and their projects.

#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Index/DerivedDataLink.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

namespace {

struct RebuildableName {
    RebuildableKind kind;
    const char* raw;
    const char* label;
};

// rawValue() and label() use the kind's number as an index, so the rows must stand in the order of
// the enumeration, without gaps: nodeModules, in the third row, has to have the value 2. Only
// fromRawValue() searches.
constexpr RebuildableName rebuildableNames[] = {
    {RebuildableKind::derivedData, "derivedData", "DerivedData"},
    {RebuildableKind::simulatorCaches, "simulatorCaches", "Simulator caches"},
    {RebuildableKind::nodeModules, "nodeModules", "node_modules"},
    {RebuildableKind::swiftBuild, "swiftBuild", "Swift build folder"},
    {RebuildableKind::pods, "pods", "CocoaPods"},
    {RebuildableKind::gradle, "gradle", "Gradle cache"},
    {RebuildableKind::pycache, "pycache", "Python cache"},
    {RebuildableKind::cargoTarget, "cargoTarget", "Cargo target"},
    {RebuildableKind::next, "next", "Next.js build"},
    {RebuildableKind::nuxt, "nuxt", "Nuxt build"},
    {RebuildableKind::dartTool, "dartTool", "Dart tool cache"},
    {RebuildableKind::terraform, "terraform", "Terraform providers"},
    {RebuildableKind::venv, "venv", "Python environment"},
    {RebuildableKind::buildFolder, "buildFolder", "Build folder"},
    {RebuildableKind::other, "other", "Build output"},
};

const QHash<QString, RebuildableKind>& rebuildableLastComponents()
{
    // Names are matched with their case, so "Pods" is known and "pods" is not, while "build" and
    // "Build" are both listed. A name missing here ends up as `other`.
    static const QHash<QString, RebuildableKind> table{
        {QStringLiteral("node_modules"), RebuildableKind::nodeModules},
        {QStringLiteral(".build"), RebuildableKind::swiftBuild},
        {QStringLiteral("Pods"), RebuildableKind::pods},
        {QStringLiteral(".gradle"), RebuildableKind::gradle},
        {QStringLiteral("__pycache__"), RebuildableKind::pycache},
        {QStringLiteral(".pytest_cache"), RebuildableKind::pycache},
        {QStringLiteral(".mypy_cache"), RebuildableKind::pycache},
        {QStringLiteral(".ruff_cache"), RebuildableKind::pycache},
        {QStringLiteral("target"), RebuildableKind::cargoTarget},
        {QStringLiteral(".next"), RebuildableKind::next},
        {QStringLiteral(".nuxt"), RebuildableKind::nuxt},
        {QStringLiteral(".dart_tool"), RebuildableKind::dartTool},
        {QStringLiteral(".terraform"), RebuildableKind::terraform},
        {QStringLiteral(".venv"), RebuildableKind::venv},
        {QStringLiteral("venv"), RebuildableKind::venv},
        {QStringLiteral(".tox"), RebuildableKind::venv},
        {QStringLiteral("build"), RebuildableKind::buildFolder},
        {QStringLiteral("Build"), RebuildableKind::buildFolder},
    };
    return table;
}

// The innermost project at or above `path` (the list runs longest path first).
const DetectedProject* rebuildableDeepest(const QString& path, const QList<DetectedProject>& projectsByDepth)
{
    return ProjectAnalyzer::containing(path, projectsByDepth);
}

} // namespace

QString RebuildableKinds::rawValue(RebuildableKind kind)
{
    // There is no range check, so the kind must have a row in the table.
    return QString::fromLatin1(rebuildableNames[int(kind)].raw);
}

std::optional<RebuildableKind> RebuildableKinds::fromRawValue(const QString& raw)
{
    for (const RebuildableName& n : rebuildableNames) {
        if (raw == QLatin1String(n.raw))
            return n.kind;
    }
    // A text that matches no row gives no value rather than `other`, so callers can tell an
    // unknown text from the stored kind "other".
    return std::nullopt;
}

QString RebuildableKinds::label(RebuildableKind kind)
{
    return QCoreApplication::translate("RebuildableKind", rebuildableNames[int(kind)].label);
}

// Goes from the specific to the general: the simulator's cache folder, then a derived-data name
// anywhere in the path, then the last name alone. The order matters, since a folder "Build" inside
// derived data would otherwise be taken for a plain build folder.
RebuildableKind RebuildableKinds::classify(const QString& rawPath, const QString& rawHome)
{
    const QString path = IndexScope::normalise(rawPath);
    const QString caches = IndexScope::normalise(rawHome) + QStringLiteral("/Library/Developer/CoreSimulator/Caches");
    // The slash limits the match to the folder and what lies below it, so a sibling such as
    // "Caches2" does not count.
    if (path == caches || path.startsWith(caches + QLatin1Char('/')))
        return RebuildableKind::simulatorCaches;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (IndexScope::derivedDataNames().contains(part))
            return RebuildableKind::derivedData;
    }
    // The path "/" splits into no parts, and last() must not be called on an empty list.
    if (parts.isEmpty())
        return RebuildableKind::other;
    // Only the last name counts here: "/home/u/app/node_modules" is nodeModules, but its subfolder
    // "lib" is `other`.
    return rebuildableLastComponents().value(parts.last(), RebuildableKind::other);
}

// Tries three ways in a fixed order: the recorded workspace, the folder's name if it lies directly
// in derived data, and last the project around it. Once one of the first two applies, its answer
// is final, even if that is no link. `projectsByDepth` must run longest path first.
std::optional<ProjectLink> RebuildableAnalysis::link(const QString& path, const std::optional<QString>& workspace,
                                                     const QList<DetectedProject>& projectsByDepth)
{
    if (workspace) {
        // The workspace itself is looked up, not the build folder, which may lie far from the
        // project it belongs to.
        if (const DetectedProject* p = rebuildableDeepest(*workspace, projectsByDepth))
            return ProjectLink{p->path, ProjectLink::How::workspacePath};
        return std::nullopt;
    }
    const QString parent = IndexScope::parentPath(path);
    if (IndexScope::derivedDataNames().contains(FolderNode::nameOf(parent))) {
        const auto name = DerivedDataLink::projectName(FolderNode::nameOf(path));
        if (!name)
            return std::nullopt;
        const QString xcodeproj = *name + QStringLiteral(".xcodeproj");
        const QString xcworkspace = *name + QStringLiteral(".xcworkspace");
        const DetectedProject* found = nullptr;
        int matches = 0;
        for (const DetectedProject& p : projectsByDepth) {
            // A project matches by its own name or by a bundle name that detection put among its
            // signals, so a project in a folder "client-work" is still found through
            // "App.xcodeproj".
            if (p.name == *name || p.signals.contains(xcodeproj) || p.signals.contains(xcworkspace)) {
                found = &p;
                ++matches;
            }
        }
        // The name must point to exactly one project. With two projects named "App" nothing tells
        // which one made the folder, so it stays unlinked.
        if (matches != 1)
            return std::nullopt;
        return ProjectLink{found->path, ProjectLink::How::folderName};
    }
    if (const DetectedProject* p = rebuildableDeepest(path, projectsByDepth))
        return ProjectLink{p->path, ProjectLink::How::enclosingProject};
    return std::nullopt;
}

RebuildableSummary RebuildableAnalysis::collect(const DirectoryRecords& directories,
                                                const QString& volume, const QList<DetectedProject>& projectsByDepth,
                                                const QString& home)
{
    RebuildableSummary s;
    for (auto it = directories.cbegin(); it != directories.cend(); ++it) {
        // Folders not flagged as build output are passed over, and so are flagged ones without
        // files, which would only add empty rows.
        if (!it->rebuildable || it->totalFiles() <= 0)
            continue;
        s.folders.append({it.key(), volume, RebuildableKinds::classify(it.key(), home), it->totalBytes(),
                          it->totalFiles(), link(it.key(), it->seldom().linkedProject, projectsByDepth)});
    }
    std::sort(s.folders.begin(), s.folders.end(), [](const RebuildableFolder& a, const RebuildableFolder& b) {
        // The path settles equal sizes. As paths are unique, the order is the same on each run,
        // whatever order the records are read in.
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
    });
    // Each folder is counted in the total, under its kind, and either under its project or as
    // unlinked. So the kinds add up to the total, and so do the projects together with the
    // unlinked part: 300 bytes linked and 200 not give a total of 500.
    for (const RebuildableFolder& f : s.folders) {
        s.total.add(f.files, f.bytes);
        s.byKind[f.kind].add(f.files, f.bytes);
        if (f.link)
            s.byProject[f.link->project].add(f.files, f.bytes);
        else
            s.unlinked.add(f.files, f.bytes);
    }
    return s;
}

QList<RebuildableFolder> RebuildableSummary::foldersOf(const QString& projectPath) const
{
    QList<RebuildableFolder> out;
    for (const RebuildableFolder& folder : folders) {
        // Only the exact project path matches, and unlinked folders are left out. The result keeps
        // the order of `folders`, so after collect() it also runs largest first.
        if (folder.link && folder.link->project == projectPath)
            out.append(folder);
    }
    return out;
}

} // namespace qm
