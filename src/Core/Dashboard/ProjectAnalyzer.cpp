// Project detection: which folders of a volume hold one piece of work, and on what evidence.

#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Time/DayIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <array>
#include <vector>

namespace qm {

namespace {

// The texts passed here are the source strings of the "ProjectAnalyzer" translation context, and
// without a translation they come back unchanged. Placeholders such as %1 must still be in the
// text at this point, since callers fill them in after the translation.
QString ProjectAnalyzerText(const char* text)
{
    return QCoreApplication::translate("ProjectAnalyzer", text);
}

// Video, audio and photo are proven by a single file, whose extension is kept as evidence. Raw and
// design files are only counted, and need 30 and 5 of them before they make a project.
enum class ProjectSignalSort { video, audio, photo, raw, design };

struct ProjectExtension {
    QString name;
    ProjectSignalSort sort;
};
// The extensions that mark a project's files, grouped by length and first letter: every folder's
// extension tallies are read through it, so a lookup compares a view of the tally's key with the one
// or two names that may match and copies nothing.
using ProjectExtensionsByLength = std::array<std::array<std::vector<ProjectExtension>, 128>, 12>;

const ProjectExtensionsByLength& projectInterestingExtensions()
{
    // Built on the first call and never changed afterwards, so pointers to its entries stay valid
    // for the rest of the program.
    static const ProjectExtensionsByLength table = [] {
        ProjectExtensionsByLength t;
        const auto add = [&t](std::initializer_list<const char*> names, ProjectSignalSort sort) {
            for (const char* e : names) {
                const QString name = QString::fromLatin1(e);
                // The length picks the outer slot and the first letter the inner one: "kdenlive"
                // goes to [8]['k']. Twelve outer slots hold lengths up to 11, just enough for
                // "cosessiondb"; a longer name needs a larger array, or at() throws on first use.
                t.at(std::size_t(name.size())).at(std::size_t(e[0])).push_back({name, sort});
            }
        };
        add({"prproj", "drp", "fcpxml", "aep", "veg", "kdenlive", "wlmp"}, ProjectSignalSort::video);
        add({"als", "flp", "rpp", "ptx", "aup3", "reason"}, ProjectSignalSort::audio);
        add({"lrcat", "cosessiondb", "cocatalogdb"}, ProjectSignalSort::photo);
        add({"cr2", "cr3", "nef", "arw", "dng", "raf", "orf", "rw2", "pef"}, ProjectSignalSort::raw);
        add({"indd", "sketch", "afdesign", "afphoto", "afpub", "psd", "ai"}, ProjectSignalSort::design);
        return t;
    }();
    return table;
}

const ProjectExtension* projectInterestingExtension(QStringView extension)
{
    const ProjectExtensionsByLength& table = projectInterestingExtensions();
    // These checks keep both indexes inside the table: an empty text has no first character, and a
    // length of 12 or more or a first character beyond ASCII has no slot.
    if (extension.isEmpty() || std::size_t(extension.size()) >= table.size() || extension.front().unicode() >= 128)
        return nullptr;
    for (const ProjectExtension& e : table[std::size_t(extension.size())][extension.front().unicode()]) {
        // The comparison respects case, and the table is lower case, so "PSD" finds nothing;
        // callers have to pass lower-case extensions.
        if (e.name == extension)
            return &e;
    }
    return nullptr;
}

struct ProjectBundleSuffix {
    const char* suffix;
    const char* kind;
};
// The position in this table is also a rank: where a folder holds several bundles, the smallest
// index wins, so code comes before audio and audio before video. Suffixes must be lower-case
// ASCII, because only the folder's name is folded when the two are compared.
constexpr ProjectBundleSuffix projectBundleSuffixes[] = {
    {".xcodeproj", "code"}, {".xcworkspace", "code"}, {".logicx", "audio"},
    {".band", "audio"},     {".ptx", "audio"},        {".fcpbundle", "video"},
};

// Whether a folder name may be a production folder's: an ASCII name is compared with each in place
// (every child of every folder the detection visits is asked); any other is left to the set.
bool mayBeProductionName(QStringView name)
{
    // These must stay the same names as in projectProductionFolders: this check runs first, so an
    // ASCII name added only to the set would be turned away before the set is asked.
    static constexpr QLatin1StringView names[] = {
        QLatin1StringView("footage"),  QLatin1StringView("proxies"), QLatin1StringView("proxy"),
        QLatin1StringView("exports"),  QLatin1StringView("renders"), QLatin1StringView("graphics"),
        QLatin1StringView("luts"),     QLatin1StringView("stills"),  QLatin1StringView("dailies"),
        QLatin1StringView("deliverables"), QLatin1StringView("delivery"), QLatin1StringView("project files"),
        QLatin1StringView("subtitles"), QLatin1StringView("sfx"),    QLatin1StringView("vo"),
        QLatin1StringView("b-roll"),   QLatin1StringView("broll"),
    };
    for (const QChar c : name) {
        if (c.unicode() >= 128)
            return true;
    }
    for (const QLatin1StringView n : names) {
        if (n.size() == name.size() && name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const QSet<QString>& projectProductionFolders()
{
    static const QSet<QString> names{
        QStringLiteral("footage"), QStringLiteral("proxies"),  QStringLiteral("proxy"),         QStringLiteral("exports"),
        QStringLiteral("renders"), QStringLiteral("graphics"), QStringLiteral("luts"),          QStringLiteral("stills"),
        QStringLiteral("dailies"), QStringLiteral("deliverables"), QStringLiteral("delivery"),
        QStringLiteral("project files"), QStringLiteral("subtitles"), QStringLiteral("sfx"), QStringLiteral("vo"),
        QStringLiteral("b-roll"), QStringLiteral("broll"),
    };
    return names;
}

// Folders that are never projects: the system's top folders, the home folder, its XDG folders and
// the tool caches below it.
QSet<QString> projectSystemLocations(const QString& homePath)
{
    const QString home = IndexScope::normalise(homePath);
    // The set is matched by exact path, so it excludes these folders themselves but nothing below
    // them: ~/Documents is never a project, while ~/Documents/Film can be one.
    QSet<QString> out{QStringLiteral("/"),    QStringLiteral("/home"), QStringLiteral("/media"), QStringLiteral("/mnt"),
                      QStringLiteral("/run/media"), QStringLiteral("/usr"), QStringLiteral("/opt"), QStringLiteral("/etc"),
                      QStringLiteral("/var"), QStringLiteral("/srv"),  QStringLiteral("/tmp"),   QStringLiteral("/root"), home};
    for (const char* sub : {"Desktop", "Documents", "Downloads", "Music", "Videos", "Pictures", "Public", "Templates",
                            ".local", ".local/share", ".cache", ".config", "Applications", "Developer", "snap"})
        out.insert(home + QLatin1Char('/') + QString::fromLatin1(sub));
    return out;
}

// The position of the first bundle suffix `name` ends with (ASCII capitals folded), or -1. Every
// child of every folder the detection visits is asked, so it compares in place.
int projectBundleSuffixOf(QStringView name)
{
    for (int i = 0; i < int(std::size(projectBundleSuffixes)); ++i) {
        const QLatin1StringView suffix(projectBundleSuffixes[i].suffix);
        // last() needs a name at least as long as the suffix, so shorter names are passed over
        // first.
        if (name.size() < suffix.size())
            continue;
        const QStringView tail = name.last(suffix.size());
        bool same = true;
        for (qsizetype k = 0; k < suffix.size() && same; ++k) {
            char16_t c = tail[k].unicode();
            // Only the name's side is folded, by the distance of 32 between ASCII capitals and
            // small letters. "Song.LOGICX" gives the tail ".LOGICX", which becomes ".logicx" and
            // returns index 2.
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + 32);
            same = c == suffix[k].unicode();
        }
        if (same)
            return i;
    }
    return -1;
}

void projectKeepSmaller(std::optional<QString>& kept, const QString& value)
{
    // Keeping the alphabetically first value makes the evidence independent of the order in which
    // tallies and folders are read: "prproj" and "aep" leave "aep" either way round.
    if (!kept || value < *kept)
        kept = value;
}

QString projectCapitalised(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        // Only a space or a tab starts a new word, so "project files" becomes "Project Files" but
        // "b-roll" becomes "B-roll".
        if (c == u' ' || c == u'\t') {
            start = true;
            continue;
        }
        c = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return out;
}

// Walks the folder tree from the top and stops at the first folder on each branch that qualifies,
// so no project found lies inside another. An object serves one run: it refers to the caller's
// snapshot and evidence without copying them, and run() moves its result list out.
class ProjectDetection {
public:
    ProjectDetection(const StorageSnapshot& snapshot, const QString& home, const ProjectAnalyzer::Evidence* evidence)
        : m_snapshot(snapshot)
        , m_ownEvidence(evidence ? std::nullopt : std::optional(ProjectAnalyzer::Evidence::read(snapshot.directories)))
        , m_signals(evidence ? evidence->signals : m_ownEvidence->signals)
        , m_marked(evidence ? evidence->marked : m_ownEvidence->marked)
        , m_system(projectSystemLocations(home))
    {
        // Notes the length of each system path for isSystem. Lengths of 256 and more have no slot
        // of their own and share one flag.
        for (const QString& path : m_system) {
            if (path.size() < qsizetype(m_systemLengths.size()))
                m_systemLengths[std::size_t(path.size())] = true;
            else
                m_systemLong = true;
        }
    }

    QList<DetectedProject> run(const FolderNode& tree)
    {
        // The walk starts at the children, so the root of the tree is never a project itself.
        for (const FolderNode& child : tree.children)
            visit(child);
        std::stable_sort(m_found.begin(), m_found.end(),
                         [](const DetectedProject& a, const DetectedProject& b) { return a.bytes > b.bytes; });
        return std::move(m_found);
    }

private:
    const DirectoryAggregate* record(const QString& path) const
    {
        auto it = m_snapshot.directories.constFind(path);
        return it == m_snapshot.directories.cend() ? nullptr : &*it;
    }

    // The record of a folder that may make or stop a project on its own (see Evidence::marked).
    const DirectoryAggregate* marked(const QString& path) const
    {
        // A null answer means the folder is neither build output nor has a repository or markers,
        // so the callers need no further check of its record. The test for an empty hash spares
        // hashing the path on volumes without such folders.
        return m_marked.isEmpty() ? nullptr : m_marked.value(path, nullptr);
    }

    bool isSystem(const QString& path) const
    {
        // If no system location has this length, the path cannot be one and is never hashed. A
        // matching length proves nothing yet: "/data" is as long as "/home" and is only told apart
        // by the set below.
        if (path.size() < qsizetype(m_systemLengths.size()) ? !m_systemLengths[std::size_t(path.size())] : !m_systemLong)
            return false;
        return m_system.contains(path);
    }

    void visit(const FolderNode& node)
    {
        const DirectoryAggregate* own = marked(node.path);
        // Build output ends the walk here: neither the folder nor anything below it is tested.
        if (own && own->scope.isBuild())
            return;
        // Returning without visiting the children is what keeps projects from nesting: a
        // repository below a folder that already qualified is not listed separately.
        if (auto project = classify(node, own)) {
            m_found.append(std::move(*project));
            return;
        }
        for (const FolderNode& child : node.children)
            visit(child);
    }

    // Gathers evidence from strong to weak: repository, markers, bundle, project files, and last
    // the content. Each step may add a line to the evidence. A bundle sets the kind only if it is
    // still open, while a project file replaces "code": a repository with an .aep file keeps both
    // lines of evidence and becomes "video".
    std::optional<DetectedProject> classify(const FolderNode& node, const DirectoryAggregate* own) const
    {
        if (node.files < 5 || isSystem(node.path))
            return std::nullopt;
        QStringList evidence;
        QString kind;
        if (own) {
            if (own->hasRepository) {
                evidence.append(ProjectAnalyzerText("a Git repository"));
                kind = QStringLiteral("code");
            }
            if (!own->seldom().markers.isEmpty()) {
                QStringList markers = own->seldom().markers;
                // The markers are copied and sorted so that the same folder gives the same text
                // each time, and the record stays untouched.
                std::sort(markers.begin(), markers.end());
                evidence.append(markers.join(QStringLiteral(", ")));
                kind = QStringLiteral("code");
            }
        }
        int bestSuffix = -1;
        const FolderNode* bundle = nullptr;
        for (const FolderNode& child : node.children) {
            const int at = projectBundleSuffixOf(child.name);
            // The rank decides, not the order of the children: with "Film.fcpbundle" (5) and
            // "App.xcodeproj" (0) the latter wins and the kind is "code". Among bundles of equal
            // rank the first child stays.
            if (at >= 0 && (bestSuffix < 0 || at < bestSuffix)) {
                bestSuffix = at;
                bundle = &child;
            }
        }
        if (bundle) {
            // The bundle's name must go in untranslated and as an entry of its own, because
            // RebuildableAnalysis::link looks for "<name>.xcodeproj" and "<name>.xcworkspace" in
            // this list.
            evidence.append(bundle->name);
            if (kind.isEmpty())
                kind = QString::fromLatin1(projectBundleSuffixes[bestSuffix].kind);
        }
        // An audio or video bundle settles the kind, and the project files are then not looked at.
        // Only an open kind or "code" goes on.
        if (kind.isEmpty() || kind == u"code") {
            // This is a copy, so adding the children's figures below leaves the shared evidence as
            // it was.
            ProjectAnalyzer::ExtensionSignals merged = m_signals.isEmpty() ? ProjectAnalyzer::ExtensionSignals()
                                                                           : m_signals.value(node.path);
            // Only direct children are merged in. A project file two levels down does not count
            // for this folder, but it does for the child between them, which the walk tests next
            // if this folder fails.
            for (const FolderNode& child : node.children) {
                if (m_signals.isEmpty())
                    break;
                auto s = m_signals.constFind(child.path);
                if (s == m_signals.cend())
                    continue;
                for (auto [into, from] : {std::pair{&merged.video, &s->video}, std::pair{&merged.audio, &s->audio},
                                          std::pair{&merged.photo, &s->photo}}) {
                    if (*from)
                        projectKeepSmaller(*into, **from);
                }
                // Counts add up across the folder and its children: 20 raw files here and 12 in a
                // child make 32, which passes the limit of 30 that neither reaches alone.
                merged.raw += s->raw;
                merged.design += s->design;
            }
            // A folder already known as code is not judged by its content, so a repository full of
            // design documents or raw files remains "code".
            const bool taken = !kind.isEmpty();
            if (merged.video) {
                evidence.append(ProjectAnalyzerText("a .%1 project file").arg(*merged.video));
                kind = QStringLiteral("video");
            } else if (merged.audio) {
                evidence.append(ProjectAnalyzerText("a .%1 session").arg(*merged.audio));
                kind = QStringLiteral("audio");
            } else if (merged.photo) {
                evidence.append(ProjectAnalyzerText("a .%1 catalogue").arg(*merged.photo));
                kind = QStringLiteral("photo");
            } else if (!taken) {
                if (!classifyByContent(node, merged, evidence, kind))
                    return std::nullopt;
            }
        }
        if (evidence.isEmpty())
            return std::nullopt;
        // The fields for rebuildable output keep their defaults here, and `subfolders` counts
        // direct children only.
        DetectedProject p;
        p.path = node.path;
        p.name = node.name;
        p.kind = kind;
        p.signals = evidence;
        p.files = node.files;
        p.bytes = node.bytes;
        p.subfolders = node.children.size();
        // This walks the whole subtree, so it is left until the folder has qualified.
        p.lastActivityDay = ProjectAnalyzer::lastActivity(node, m_snapshot);
        return p;
    }

    // Production folders beside video, camera raw files, design documents: the evidence of a folder
    // that neither a repository, a marker nor a bundle made a project.
    bool classifyByContent(const FolderNode& node, const ProjectAnalyzer::ExtensionSignals& merged, QStringList& evidence,
                           QString& kind) const
    {
        // Production names first: only a folder with two of them needs its video files looked up.
        QSet<QString> production;
        for (const FolderNode& child : node.children) {
            // Thirteen is the length of "project files", the longest production name, so longer
            // names are dropped before a lower-case copy is made.
            if (child.name.size() > 13 || !mayBeProductionName(child.name))
                continue;
            const QString lower = child.name.toLower();
            if (projectProductionFolders().contains(lower))
                production.insert(lower);
        }
        bool video = false;
        if (production.size() >= 2) {
            // The lookup uses record() because marked() knows nothing of ordinary folders. A
            // folder without a record or without a video tally counts as zero, and children that
            // are build output are left out.
            const DirectoryAggregate* own = record(node.path);
            video = own && own->byKind.value(QStringLiteral("video")).count > 0;
            for (const FolderNode& child : node.children) {
                const DirectoryAggregate* r = record(child.path);
                if (r && !r->scope.isBuild() && r->byKind.value(QStringLiteral("video")).count > 0)
                    video = true;
            }
        }
        if (production.size() >= 2 && video) {
            QStringList names(production.cbegin(), production.cend());
            // A set has no fixed order, so the names are sorted before the first four are taken:
            // footage, exports, stills, vo and graphics give "Exports, Footage, Graphics, Stills
            // folders".
            std::sort(names.begin(), names.end());
            names = names.mid(0, 4);
            for (QString& n : names)
                n = projectCapitalised(n);
            evidence.append(ProjectAnalyzerText("%1 folders").arg(names.join(QStringLiteral(", "))));
            kind = QStringLiteral("video");
            return true;
        }
        // Raw files are tested before design documents, so a folder with 30 raw files and 5 design
        // documents is "photo" and mentions only the raw files.
        if (merged.raw >= 30) {
            evidence.append(ProjectAnalyzerText("%1 camera raw files").arg(QLocale().toString(merged.raw)));
            kind = QStringLiteral("photo");
            return true;
        }
        if (merged.design >= 5) {
            evidence.append(ProjectAnalyzerText("%1 design documents").arg(QLocale().toString(merged.design)));
            kind = QStringLiteral("design");
            return true;
        }
        return false;
    }

    const StorageSnapshot& m_snapshot;
    // Holds the evidence when the caller gave none. It must be declared before the two references
    // below, because members are initialised in the order of declaration and these may refer into
    // it.
    const std::optional<ProjectAnalyzer::Evidence> m_ownEvidence;
    const QHash<QString, ProjectAnalyzer::ExtensionSignals>& m_signals;
    const QHash<QString, const DirectoryAggregate*>& m_marked;
    const QSet<QString> m_system;
    // Which lengths the system locations have, so that most paths are told apart without a hash.
    std::array<bool, 256> m_systemLengths{};
    bool m_systemLong = false;
    QList<DetectedProject> m_found;
};

} // namespace

namespace {

// The extension part of a "kind|ext" key; keys are short, so a plain loop finds the bar.
QStringView projectKeyExtension(const QString& key)
{
    const QChar* chars = key.constData();
    for (qsizetype i = 0; i < key.size(); ++i) {
        // The view starts after the first bar, so "video|mp4" gives "mp4". It points into the key
        // and is valid only as long as the key is. A key without a bar gives an empty view, which
        // the extension lookup answers with null.
        if (chars[i] == u'|')
            return QStringView(key).sliced(i + 1);
    }
    return {};
}

// Reduces a record to one extension each for video, audio and photo, and to sums for raw and
// design. Smallest value and sum both come out the same in any order of the tallies.
ProjectAnalyzer::ExtensionSignals projectSignalsOf(const DirectoryAggregate& record)
{
    ProjectAnalyzer::ExtensionSignals s;
    for (auto e = record.byExtension.begin(); e != record.byExtension.end(); ++e) {
        const QString& key = e.key();
        const ProjectExtension* sort = projectInterestingExtension(projectKeyExtension(key));
        if (!sort)
            continue;
        switch (sort->sort) {
        case ProjectSignalSort::video: projectKeepSmaller(s.video, sort->name); break;
        case ProjectSignalSort::audio: projectKeepSmaller(s.audio, sort->name); break;
        case ProjectSignalSort::photo: projectKeepSmaller(s.photo, sort->name); break;
        case ProjectSignalSort::raw: s.raw += e.value().count; break;
        case ProjectSignalSort::design: s.design += e.value().count; break;
        }
    }
    return s;
}

} // namespace

void ProjectAnalyzer::Evidence::add(const QString& path, const DirectoryAggregate& record)
{
    // Only the address is stored, so the record must stay in place for as long as this evidence is
    // used.
    if (record.scope.isBuild() || record.hasRepository || !record.seldom().markers.isEmpty())
        marked.insert(path, &record);
    // Build output is marked, so that the walk stops at it, but gives no signals, so project files
    // inside it cannot turn the folder above into a project.
    if (record.scope.isBuild())
        return;
    // Folders without signals get no entry. This keeps the hash small and lets detection skip its
    // lookups altogether when it is empty.
    if (const ExtensionSignals s = projectSignalsOf(record); s.any())
        signals.insert(path, s);
}

ProjectAnalyzer::Evidence ProjectAnalyzer::Evidence::read(const DirectoryRecords& directories)
{
    Evidence out;
    for (auto it = directories.cbegin(); it != directories.cend(); ++it)
        out.add(it.key(), it.value());
    return out;
}

QHash<QString, ProjectAnalyzer::ExtensionSignals> ProjectAnalyzer::readSignals(const StorageSnapshot& snapshot)
{
    // The signals hold their own values, so unlike the marked pointers they may outlive the
    // snapshot.
    return Evidence::read(snapshot.directories).signals;
}

std::optional<qint64> ProjectAnalyzer::lastActivity(const FolderNode& node, const StorageSnapshot& snapshot)
{
    std::optional<qint64> latest;
    // A list of pending folders takes the place of recursion, so a deep tree cannot exhaust the
    // call stack. The order of visits does not matter, since only the latest day is kept.
    QList<const FolderNode*> stack{&node};
    while (!stack.isEmpty()) {
        const FolderNode* n = stack.takeLast();
        auto r = snapshot.directories.constFind(n->path);
        if (r != snapshot.directories.cend()) {
            // Skipping before the children are added leaves out the whole subtree of build output.
            // A folder without a record still has its children visited.
            if (r->scope.isBuild())
                continue;
            for (auto d = r->touchedByDay.begin(); d != r->touchedByDay.end(); ++d) {
                if (!latest || d.key() > *latest)
                    latest = d.key();
            }
        }
        for (const FolderNode& c : n->children)
            stack.append(&c);
    }
    return latest;
}

QList<DetectedProject> ProjectAnalyzer::detect(const StorageSnapshot& snapshot, const FolderNode& tree, const QString& home,
                                               const Evidence* evidence)
{
    return ProjectDetection(snapshot, home, evidence).run(tree);
}

QList<DetectedProject> ProjectAnalyzer::detect(const StorageSnapshot& snapshot, const FolderNode& tree)
{
    return detect(snapshot, tree, QDir::homePath());
}

QString ProjectKinds::label(const QString& kind)
{
    // These are the kinds that classify() and the bundle table write; a new kind needs its own
    // branch here, or its label is empty.
    if (kind == u"video")
        return ProjectAnalyzerText("Video");
    if (kind == u"audio")
        return ProjectAnalyzerText("Audio");
    if (kind == u"photo")
        return ProjectAnalyzerText("Photography");
    if (kind == u"design")
        return ProjectAnalyzerText("Design");
    if (kind == u"code")
        return ProjectAnalyzerText("Development");
    return {};
}

const DetectedProject* ProjectAnalyzer::containing(const QString& path, const QList<DetectedProject>& projectsByDepth)
{
    for (const DetectedProject& p : projectsByDepth) {
        // The first match is the innermost project only because longer paths come first. The added
        // slash keeps "/a/Film" from containing "/a/Film2"; the root already ends in one, and a
        // second would match nothing.
        if (path == p.path || path.startsWith(p.path == QLatin1String("/") ? p.path : p.path + QLatin1Char('/')))
            return &p;
    }
    return nullptr;
}

QString DetectedProject::activityLabel(qint64 today) const
{
    if (!lastActivityDay)
        return ProjectAnalyzerText("no recent activity");
    const qint64 d = today - *lastActivityDay;
    // A last activity later than `today` gives a negative difference and also reads as today.
    if (d <= 0)
        return ProjectAnalyzerText("active today");
    if (d == 1)
        return ProjectAnalyzerText("active yesterday");
    // Differences of 2 to 6 days are spelled out: with today 100 and last activity 96 the label is
    // "active 4 days ago". From 7 days on a date is shown, with its year unless that is the
    // current one.
    if (d < 7)
        return ProjectAnalyzerText("active %1 days ago").arg(d);
    const QDate date = DayIndex::date(*lastActivityDay).date();
    const QLocale locale;
    const QString stamp = date.year() == QDate::currentDate().year() ? locale.toString(date, QStringLiteral("d MMM"))
                                                                     : locale.toString(date, QStringLiteral("d MMM yyyy"));
    return ProjectAnalyzerText("last active %1").arg(stamp);
}

} // namespace qm
