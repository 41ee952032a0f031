// Projects, their build output and its links, and version families.

#include "DashboardFixture.h"

#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Index/DerivedDataLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm;
using namespace dashtest;

namespace {

// A snapshot of folders under /w, each with its files; subfolder names follow from the paths.
struct ProjectIndex {
    StorageSnapshot snapshot;

    // Makes the folder, or finds it again, and hands back its record for further changes. Parents
    // must be made before their children, since a child is entered only in a parent that already
    // exists. Calling it again with a file count adds those files once more.
    DirectoryAggregate& folder(const QString& path, qint64 files = 0, const char* kind = "other", const char* ext = "bin")
    {
        DirectoryAggregate& d = snapshot.directories[path];
        // Each file counts 100 bytes, so 5 files add 500.
        if (files > 0)
            addFiles(d, kind, ext, files, files * 100);
        const QString parent = IndexScope::parentPath(path);
        // The first test keeps a root from becoming its own child, the second keeps the [] below
        // from creating a missing parent, and the third keeps a repeated call from listing the
        // name twice.
        if (parent != path && snapshot.directories.contains(parent) && !snapshot.directories[parent].subfolders.contains(FolderNode::nameOf(path)))
            snapshot.directories[parent].subfolders.append(FolderNode::nameOf(path));
        return d;
    }
    QList<DetectedProject> detect() const
    {
        // The folder tree is built anew from the snapshot at each call, so changes a test makes to
        // the records beforehand are seen.
        return ProjectAnalyzer::detect(snapshot, FolderNode::build(snapshot), QStringLiteral("/home/me"));
    }
};

// Joins path and kind, as in "/w/p:code", so that one comparison covers both and a failure prints
// them readably.
QStringList pathsOf(const QList<DetectedProject>& projects)
{
    QStringList out;
    for (const DetectedProject& p : projects)
        out.append(p.path + QLatin1Char(':') + p.kind);
    return out;
}

FileEntry versioned(const QString& path, qint64 bytes, Instant modified)
{
    return file(path, bytes, modified);
}

} // namespace

TEST(ProjectAnalyzer, KindsEvidenceAndFloors)
{
    struct Case {
        const char* name;
        std::function<void(ProjectIndex&)> make;
        const char* kind;   // nullptr: no project
        QStringList signals;
        // Where the project is expected; only the case whose signals lie two levels down names
        // another folder.
        const char* path = "/w/p";
    };
    // Floors are tested from both sides: 4 and 5 files, 29 and 30 raw files, one and two
    // production folders. Both production cases hold 1 + 4 = 5 files, so the empty Exports folder
    // alone makes the difference. Design files in /w/p/a/b count for /w/p/a, one level above them,
    // but not for /w/p. App.XcodeProj shows that the bundle's ending matches in any case and is
    // reported as spelled.
    const QList<Case> cases = {
        {"4 files and a bundle", [](ProjectIndex& x) { x.folder("/w/p", 4); x.folder("/w/p/App.xcodeproj"); }, nullptr, {}},
        {"5 files and a bundle", [](ProjectIndex& x) { x.folder("/w/p", 5); x.folder("/w/p/App.XcodeProj"); }, "code", {"App.XcodeProj"}},
        {"git and a video project file",
         [](ProjectIndex& x) { x.folder("/w/p", 5, "video", "prproj").hasRepository = true; }, "video", {"a Git repository", "a .prproj project file"}},
        {"audio bundle wins over a video file",
         [](ProjectIndex& x) { x.folder("/w/p", 5, "video", "prproj"); x.folder("/w/p/Song.logicx"); }, "audio", {"Song.logicx"}},
        {"markers sorted", [](ProjectIndex& x) { x.folder("/w/p", 6).editSeldom().markers = {"package.json", "makefile"}; }, "code", {"makefile, package.json"}},
        {"29 raw files", [](ProjectIndex& x) { x.folder("/w/p", 29, "image", "nef"); }, nullptr, {}},
        {"30 raw files", [](ProjectIndex& x) { x.folder("/w/p", 30, "image", "nef"); }, "photo", {"30 camera raw files"}},
        {"production folders with video",
         [](ProjectIndex& x) { x.folder("/w/p", 1); x.folder("/w/p/Footage", 4, "video", "mov"); x.folder("/w/p/Exports"); }, "video", {"Exports, Footage folders"}},
        {"one production folder", [](ProjectIndex& x) { x.folder("/w/p", 1); x.folder("/w/p/Footage", 4, "video", "mov"); }, nullptr, {}},
        {"signals two levels down count for the child only",
         [](ProjectIndex& x) { x.folder("/w/p", 1); x.folder("/w/p/a"); x.folder("/w/p/a/b", 5, "image", "psd"); }, "design",
         {"5 design documents"}, "/w/p/a"},
        {"5 design documents one level down",
         [](ProjectIndex& x) { x.folder("/w/p", 1); x.folder("/w/p/a", 5, "image", "psd"); }, "design", {"5 design documents"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectIndex x;
        // Made first, so that /w/p is entered as its child when the case creates it.
        x.folder("/w");
        c.make(x);
        const QList<DetectedProject> found = x.detect();
        if (!c.kind) {
            EXPECT_TRUE(found.isEmpty()) << pathsOf(found).join(' ').toStdString();
            continue;
        }
        // Exactly one project, so a subfolder that carries the signals must not turn up beside its
        // parent. The check is fatal because found[0] is read next.
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0].path, QString::fromLatin1(c.path));
        EXPECT_EQ(found[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(found[0].signals, c.signals);
    }
}

TEST(ProjectAnalyzer, NoNestingNoBuildOutputNoSystemFolders)
{
    ProjectIndex x;
    x.folder("/home/me", 1);
    // Documents has a repository and enough files, as site does, but is expected to be passed
    // over, while site inside it is found. The repository in site/inner yields no second project,
    // because it lies within one already found.
    x.folder("/home/me/Documents", 10).hasRepository = true;
    x.folder("/home/me/Documents/site", 10).hasRepository = true;
    x.folder("/home/me/Documents/site/inner", 10).hasRepository = true;
    DirectoryAggregate& build = x.folder("/home/me/Documents/node_modules", 50);
    build.hasRepository = true;
    // With a repository and 50 files this folder has what makes site a project, so its absence
    // from the result tests that build output is left out.
    build.scope = ScopeMark::build(QStringLiteral("/home/me/Documents/node_modules"));
    build.touchedByDay[9999] = 1;
    // The day is set on a subfolder, yet site reports 8000: activity is gathered from the folders
    // below a project. The later day 9999 sits on a folder outside site and must not reach it.
    x.snapshot.directories[QStringLiteral("/home/me/Documents/site/inner")].touchedByDay[8000] = 3;
    EXPECT_EQ(pathsOf(x.detect()), QStringList{"/home/me/Documents/site:code"});
    EXPECT_EQ(x.detect().first().lastActivityDay, 8000);

    DetectedProject p;
    // The label depends on the day passed in: with today as 100, a last activity on day 94 reads
    // "active 6 days ago".
    for (auto [days, text] : {std::pair{0, "active today"}, {1, "active yesterday"}, {6, "active 6 days ago"}}) {
        p.lastActivityDay = 100 - days;
        EXPECT_EQ(p.activityLabel(100), QString::fromLatin1(text));
    }
    // Seven days back is where the wording changes, and only its fixed beginning is compared.
    p.lastActivityDay = 93;
    EXPECT_TRUE(p.activityLabel(100).startsWith(QStringLiteral("last active ")));
}

TEST(RebuildableAnalysis, KindsLinksAndTotals)
{
    const QString home = QStringLiteral("/home/me");
    struct KindCase {
        const char* path;
        RebuildableKind kind;
    };
    // Letter case matters here: Build and build are build folders, BUILD is not. The last two
    // paths end in node_modules but take their kind from the folders above, so the place wins over
    // the folder's own name.
    for (const KindCase& c : {KindCase{"/p/Build", RebuildableKind::buildFolder}, {"/p/build", RebuildableKind::buildFolder},
                              {"/p/BUILD", RebuildableKind::other}, {"/p/Target", RebuildableKind::other},
                              {"/x/DerivedData/node_modules", RebuildableKind::derivedData},
                              {"/home/me/Library/Developer/CoreSimulator/Caches/node_modules", RebuildableKind::simulatorCaches}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RebuildableKinds::classify(QString::fromLatin1(c.path), home), c.kind);
    }
    EXPECT_EQ(RebuildableKinds::label(RebuildableKind::other), QStringLiteral("Build output"));

    auto project = [](const char* path, QStringList signals = {}) {
        DetectedProject p;
        p.path = QString::fromLatin1(path);
        // Linking by folder name needs this: /code/shop/Shop gets the name Shop, which is then
        // sought in Shop-abcdefgh.
        p.name = FolderNode::nameOf(p.path);
        p.signals = std::move(signals);
        return p;
    };
    const QList<DetectedProject> one = {project("/code/shop/Shop"), project("/code/web")};
    // Two projects of the same name make a match by name ambiguous, so no link is expected.
    const QList<DetectedProject> two = {project("/code/a/Shop"), project("/code/b/Shop")};
    // The project's folder is called store; the name Shop can come only from the bundle among its
    // signals.
    const QList<DetectedProject> bundle = {project("/code/store", {"Shop.xcodeproj"})};
    using How = ProjectLink::How;
    struct LinkCase {
        const char* path;
        std::optional<QString> workspace;
        QList<DetectedProject> projects;
        std::optional<ProjectLink> link;
    };
    // The part after the hyphen needs at least eight lowercase letters: seven or capitals give no
    // link, ten do. A known workspace decides alone: /elsewhere lies in no project, and the
    // matching name Shop is not tried instead. /code/webshop begins with the text /code/web but is
    // not inside that folder, so paths must be compared by whole components.
    const QList<LinkCase> links = {
        {"/dd/DerivedData/Shop-abcdefgh", std::nullopt, one, ProjectLink{"/code/shop/Shop", How::folderName}},
        {"/dd/DerivedData/Shop-abcdefg", std::nullopt, one, std::nullopt},
        {"/dd/DerivedData/Shop-ABCDEFGH", std::nullopt, one, std::nullopt},
        {"/dd/DerivedData/Shop-abcdefgh", std::nullopt, two, std::nullopt},
        {"/dd/DerivedData/Shop-abcdefghij", std::nullopt, bundle, ProjectLink{"/code/store", How::folderName}},
        {"/dd/DerivedData/Shop-abcdefgh", QStringLiteral("/elsewhere"), one, std::nullopt},
        {"/dd/DerivedData/X-abcdefgh", QStringLiteral("/code/web/sub"), one, ProjectLink{"/code/web", How::workspacePath}},
        {"/code/web/node_modules", std::nullopt, one, ProjectLink{"/code/web", How::enclosingProject}},
        {"/code/webshop/node_modules", std::nullopt, one, std::nullopt},
    };
    for (const LinkCase& c : links) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(RebuildableAnalysis::link(QString::fromLatin1(c.path), c.workspace, c.projects), c.link);
    }

    DirectoryRecords dirs;
    auto flagged = [&](const char* path, qint64 files, qint64 bytes) {
        DirectoryAggregate& d = dirs[QString::fromLatin1(path)];
        d.rebuildable = true;
        if (files > 0)
            d.byKind[QStringLiteral("other")].add(files, bytes);
    };
    // /b goes in before /a with the same size, so the expected order has to come from sorting:
    // larger folders first, then by path.
    flagged("/b", 1, 100);
    flagged("/a", 1, 100);
    flagged("/code/web/node_modules", 2, 200);
    // Flagged but without files, so it is expected to be missing from the list.
    flagged("/empty/node_modules", 0, 0);
    const RebuildableSummary s = RebuildableAnalysis::collect(dirs, QStringLiteral("vol"), one, home);
    QStringList order;
    for (const RebuildableFolder& f : s.folders)
        order.append(f.path);
    EXPECT_EQ(order, (QStringList{"/code/web/node_modules", "/a", "/b"}));
    // 2 + 1 + 1 files and 200 + 100 + 100 bytes. /a and /b belong to no project and make up the
    // unlinked 2 files and 200 bytes; the rest goes to /code/web.
    EXPECT_EQ(s.total, (CategoryStat{4, 400}));
    EXPECT_EQ(s.unlinked, (CategoryStat{2, 200}));
    EXPECT_EQ(s.byProject.value(QStringLiteral("/code/web")), (CategoryStat{2, 200}));
}

TEST(DerivedDataLink, InfoFileMustBeASmallRegularFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/DerivedData/Shop-abcdefgh");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString info = folder + QStringLiteral("/info.plist");
    const QByteArray good = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>WorkspacePath</key>"
                            "<string>/home/me/Code/Shop/Shop.xcworkspace</string></dict></plist>";
    // A valid file outside the folder, so the symlink case can fail only because of the link and
    // not because of what it points to.
    const QString target = dir.path() + QStringLiteral("/real.plist");
    // The file is closed when f goes out of scope, so the bytes are on hand before
    // workspaceFolder() reads them. A failed ASSERT here leaves just the lambda, not the test.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(target, good);
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<QString> workspace;
    };
    // The limit is 65,536 bytes inclusive. The padding is spaces after the closing tag, which XML
    // allows, so the two large files differ in size alone. A plain open of a FIFO for reading
    // waits for a writer, so its type has to be found out without blocking. The result is the
    // folder that holds the workspace, not the workspace path itself.
    const QList<Case> cases = {
        {"good", [&] { write(info, good); }, QStringLiteral("/home/me/Code/Shop")},
        {"empty", [&] { write(info, {}); }, std::nullopt},
        {"65,537 bytes", [&] { write(info, good + QByteArray(65537 - good.size(), ' ')); }, std::nullopt},
        {"65,536 bytes", [&] { write(info, good + QByteArray(65536 - good.size(), ' ')); }, QStringLiteral("/home/me/Code/Shop")},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(info.toLocal8Bit().constData(), 0600), 0); }, std::nullopt},
        {"a symlink", [&] { ASSERT_TRUE(QFile::link(target, info)); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkfifo and link fail if the name is already taken. Removing a symlink takes away the
        // link and leaves its target; in the first case there is nothing to remove, and the result
        // is ignored.
        QFile::remove(info);
        c.make();
        EXPECT_EQ(DerivedDataLink::workspaceFolder(folder), c.workspace);
    }
}

TEST(VersionAnalyzer, ReduceAndFamilies)
{
    struct ReduceCase {
        const char* name;
        const char* stem;   // nullptr: nothing
        bool versioned;
    };
    // Endings are stripped one after another: "Essay v3 final copy" loses copy, final and v3 and
    // leaves essay. A bare number, as in "report 2", gives a stem but doesn't count as versioned.
    // Nothing comes back for a two-letter stem, a name without an extension, or a v with no number
    // after it. Spaces left inside a stem become hyphens.
    for (const ReduceCase& c : {ReduceCase{"Essay v3 final copy.pages", "essay", true}, {"Report_final-2.docx", "report", true},
                                {"report 2.pdf", "report", false}, {"IMG_1234.JPG", nullptr, false}, {"report.pdf", nullptr, false},
                                {"draft v2.txt", "draft", true}, {"ab v2.txt", nullptr, false}, {"my report v2", nullptr, false},
                                {"2024 report v2.doc", "2024-report", true}, {"plan v.doc", nullptr, false}}) {
        SCOPED_TRACE(c.name);
        const auto r = VersionAnalyzer::reduce(QString::fromUtf8(c.name));
        ASSERT_EQ(r.has_value(), c.stem != nullptr);
        if (r) {
            EXPECT_EQ(r->stem, QString::fromLatin1(c.stem));
            EXPECT_EQ(r->isVersioned, c.versioned);
        }
    }
    // Twelve members still make a family and thirteen make none, so a large numbered series is not
    // taken for versions of one document.
    for (int members : {12, 13}) {
        SCOPED_TRACE(members);
        QList<FileEntry> files;
        for (int i = 0; i < members; ++i)
            files.append(versioned(QStringLiteral("/d/report v%1.pdf").arg(i + 1), 10, double(i)));
        EXPECT_EQ(VersionAnalyzer::families(files).size(), members == 12 ? 1 : 0);
    }
    EXPECT_TRUE(VersionAnalyzer::families({versioned("/d/ab v2.txt", 1, 1), versioned("/d/ab v3.txt", 1, 2)}).isEmpty());
    // Both names share the stem report, but neither is versioned, and bare numbers alone don't
    // make a family. In the next call Report_Final.pdf joins the same two names, and all three
    // count.
    EXPECT_TRUE(VersionAnalyzer::families({versioned("/d/report 1.pdf", 1, 1), versioned("/d/report 2.pdf", 1, 2)}).isEmpty());
    const QList<VersionFamily> f = VersionAnalyzer::families(
        {versioned("/d/report 1.pdf", 10, 1), versioned("/d/report 2.pdf", 20, 3), versioned("/d/Report_Final.pdf", 30, 2),
         versioned("/e/report v2.pdf", 5, 1), versioned("/e/report v3.pdf", 5, 1)});
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].directory, QStringLiteral("/d"));
    EXPECT_EQ(f[0].newest.path, QStringLiteral("/d/report 2.pdf"));
    // Everything but the newest file: 10 + 30. The date picks report 2.pdf, although
    // Report_Final.pdf is larger and named final.
    EXPECT_EQ(f[0].couldFree, 40);
    EXPECT_EQ(f[1].newest.path, QStringLiteral("/e/report v3.pdf"));   // equal dates and sizes: the later name
}

TEST(DashboardBuild, ProjectsBuildOutputAndReclaimRowsReachTheSnapshot)
{
    StorageSnapshot index = twoVolumeIndex();
    // The marker is what the app folder needs to be detected as a code project; the rest of the
    // fixture's index is used as it comes.
    index.directories[QStringLiteral("/home/me/Projects/app")].editSeldom().markers = {QStringLiteral("cmakelists.txt")};
    const auto s = buildFor(index, boot());
    ASSERT_TRUE(s);
    ASSERT_EQ(s->projects.size(), 1);
    const DetectedProject& app = s->projects.first();
    EXPECT_EQ(app.path, QStringLiteral("/home/me/Projects/app"));
    EXPECT_EQ(app.kind, QStringLiteral("code"));
    EXPECT_EQ(app.rebuildable, (CategoryStat{4, 4000}));
    EXPECT_EQ(app.rebuildableFolders, QStringList{"/home/me/Projects/app/build"});
    ASSERT_EQ(s->rebuildableSummary.folders.size(), 1);
    EXPECT_EQ(s->rebuildableSummary.folders[0].kind, RebuildableKind::buildFolder);
    EXPECT_EQ(s->rebuildableSummary.folders[0].link,
              (ProjectLink{QStringLiteral("/home/me/Projects/app"), ProjectLink::How::enclosingProject}));
    // Categories without a result keep their row and say so in their status, as duplicates does
    // below.
    ASSERT_EQ(s->reclaimable.rows.size(), 7);
    // This row counts folders, not files: the one build folder holds the 4 files and 4,000 bytes
    // seen in app.rebuildable above.
    EXPECT_EQ(s->reclaimable.row(ReclaimCategory::rebuildable).stat, (CategoryStat{1, 4000}));
    EXPECT_EQ(s->reclaimable.row(ReclaimCategory::duplicates).status, ReclaimStatus::notScanned);
}
