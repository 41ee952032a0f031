/*
 * Sorts folder paths into the user's own content and what an index leaves out or counts as one
 * block, and tells transient file names and volume metadata from the rest. verdict() brings a path
 * to normal form, walks its components from the top for blocks and hidden folders, and passes what
 * is left to activityOf(), which applies the rules the Configuration leaves enabled.
 * countsAsActivity() combines the two, and isUserChildOfUser() is a shortcut for a child of a
 * folder already judged to be the user's. The answers rest on the constant name tables at the end,
 * each built on first use, and on per-thread caches for the home's folders and the extension
 * buffer.
 */
#include "Core/Index/IndexScope.h"

#include "Core/Index/FolderReading.h"
#include "Core/Settings/ScannerSettings.h"

#include <QDir>
#include <QObject>
#include <QVarLengthArray>

#include <algorithm>

namespace qm {

namespace {

using folders::atOrBelow;
using folders::makeSet;

// Set lookups by a view: a string over the view's characters, made without a copy.
bool listed(const QSet<QString>& set, QStringView name)
{
    // The lookup only reads the characters during the call, so the borrowed string need not
    // outlive the view.
    return set.contains(QString::fromRawData(name.data(), name.size()));
}

// A folder's lower-case extension, in a buffer each thread keeps: verdicts are asked for every folder
// a walk meets, and a new string per name was most of their cost.
QStringView lowerExtensionOf(QStringView name)
{
    // The returned view points into this buffer, so it holds only until the next call on the same
    // thread; callers finish with one component's extension before asking for the next.
    thread_local QString buffer;
    return IndexScope::lowerExtension(name, buffer);
}

// Folder names are compared exactly as written, extensions without regard to case: "Pods" matches
// and "pods" does not, while "X.APP" counts as a package. A component yields one rule at most.
std::optional<IndexScope::Rule> ruleOfComponent(QStringView c)
{
    if (listed(IndexScope::buildFolderNames(), c) || listed(IndexScope::derivedDataNames(), c))
        return IndexScope::Rule::buildOutput;
    const QStringView e = lowerExtensionOf(c);
    if (!e.isEmpty()) {
        if (listed(IndexScope::mediaLibraryExtensions(), e))
            return IndexScope::Rule::mediaLibraries;
        if (listed(IndexScope::packageExtensions(), e))
            return IndexScope::Rule::packages;
    }
    return std::nullopt;
}

// A path's components as views of it, kept on the stack for any usual depth.
using Components = QVarLengthArray<QStringView, 32>;

// The views point into the characters behind `path`, which must outlive the result. Empty parts
// are skipped, so "/" gives no components at all.
Components componentsOf(QStringView path)
{
    Components parts;
    for (auto part : path.tokenize(u'/', Qt::SkipEmptyParts))
        parts.append(part);
    return parts;
}

// "/" and the components up to and including `last`, joined by "/".
QString prefixThrough(const Components& components, qsizetype last)
{
    QString prefix;
    for (qsizetype i = 0; i <= last; ++i) {
        prefix += u'/';
        prefix += components[i];
    }
    return prefix;
}

// Declared ahead because verdict() ends in it, while its body needs homeFolders() and stands
// further down.
IndexScope::DirectoryVerdict activityOf(const QString& path, const Components& components,
                                        const IndexScope::Configuration& configuration);

} // namespace

// These texts are what setStored() hands to the settings and ruleFromRawValue() reads back. Change
// one and a rule disabled under the old text is no longer recognised, so it is enabled again.
QString IndexScope::rawValue(Rule rule)
{
    switch (rule) {
    case Rule::library: return QStringLiteral("library");
    case Rule::hiddenFolders: return QStringLiteral("hiddenFolders");
    case Rule::buildOutput: return QStringLiteral("buildOutput");
    case Rule::trash: return QStringLiteral("trash");
    case Rule::mediaLibraries: return QStringLiteral("mediaLibraries");
    case Rule::packages: return QStringLiteral("packages");
    case Rule::transientFiles: return QStringLiteral("transientFiles");
    }
    return {};
}

// Compares with rawValue() itself, so the two directions cannot drift apart, provided a new rule
// is also listed in allRules. The match is exact, and an unknown text gives no rule.
std::optional<IndexScope::Rule> IndexScope::ruleFromRawValue(QStringView raw)
{
    for (Rule r : allRules)
        if (raw == rawValue(r))
            return r;
    return std::nullopt;
}

QString IndexScope::label(Rule rule)
{
    switch (rule) {
    case Rule::library: return QObject::tr("Library folder");
    case Rule::hiddenFolders: return QObject::tr("Hidden folders");
    case Rule::buildOutput: return QObject::tr("Build output");
    case Rule::trash: return QObject::tr("Trash");
    case Rule::mediaLibraries: return QObject::tr("Media libraries");
    case Rule::packages: return QObject::tr("Package contents");
    case Rule::transientFiles: return QObject::tr("Log, lock and temporary files");
    }
    return {};
}

// The names quoted in these texts are written by hand, not drawn from the tables below; a change
// to a table leaves them as they are.
QString IndexScope::detail(Rule rule)
{
    switch (rule) {
    case Rule::library: return QObject::tr("Caches, settings and data that apps keep in ~/.cache, ~/.config and ~/.local/share.");
    case Rule::hiddenFolders: return QObject::tr("Folders whose name starts with a dot: .git, .cache, .npm and the like.");
    case Rule::buildOutput:
        return QObject::tr("node_modules, __pycache__, .venv, .gradle, .next, .build and other folders a tool can rebuild.");
    case Rule::trash: return QObject::tr("Files waiting in the Trash (~/.local/share/Trash and each disk's .Trash-<uid>).");
    case Rule::mediaLibraries: return QObject::tr("The inside of photo and music library bundles, such as .photoslibrary.");
    case Rule::packages:
        return QObject::tr("The inside of application and document bundles, such as .app and .bundle \u2014 a bundle counts as one file.");
    case Rule::transientFiles:
        return QObject::tr("*.log, *.lock, *.tmp, *.part, *.swp, ~$ and .~lock. files, Thumbs.db and desktop.ini.");
    }
    return {};
}

// ---- Configuration

IndexScope::Configuration::Configuration() : home(IndexScope::normalise(QDir::homePath())) {}

IndexScope::Configuration::Configuration(const QStringList& disabledRuleNames, const QStringList& folders,
                                         bool hidden, const QString& homePath)
    : indexHidden(hidden), home(IndexScope::normalise(homePath))
{
    // Names that match no rule are passed over without notice.
    for (const QString& name : disabledRuleNames)
        if (auto r = IndexScope::ruleFromRawValue(name))
            disabledRules.insert(*r);
    // Folders are kept in normal form because verdicts compare them with normalised paths. Their
    // order is kept too: where two of them cover a path, activityOf() reports the first.
    for (const QString& f : folders)
        userFolders.append(IndexScope::normalise(f));
}

// The current configuration is the one the settings last published (IndexScopeSettings); before the
// first publication it is the default one.
IndexScope::Configuration IndexScope::Configuration::stored()
{
    if (!IndexScopeSettings::published())
        return Configuration();
    const IndexScopeSettings s = IndexScopeSettings::stored();
    return Configuration(s.disabledRules, s.userFolders, s.indexHidden, s.home);
}

void IndexScope::Configuration::setStored(const Configuration& configuration)
{
    // Collected by running through allRules, so the names come in that order however the set holds
    // them.
    QStringList names;
    for (Rule r : allRules)
        if (configuration.isDisabled(r))
            names.append(rawValue(r));
    IndexScopeSettings::publish(
        IndexScopeSettings::make(names, configuration.userFolders, configuration.indexHidden, configuration.home));
}

// ---- Paths

QString IndexScope::normalise(const QString& path)
{
    // Normal form has no doubled "/" and no "/" at the end, except for the root itself. Most
    // callers already pass such a path, so a scan comes first and an unchanged path is returned
    // without building a new string. "." and ".." components are left as they are.
    const qsizetype n = path.size();
    bool rewrite = n > 1 && path.endsWith(u'/');
    for (qsizetype i = 1; !rewrite && i < n; ++i)
        if (path[i] == u'/' && path[i - 1] == u'/')
            rewrite = true;
    if (!rewrite)
        return path;
    QString out;
    out.reserve(n);
    // "//a//b/" becomes "/a/b/" here, each "/" that follows another being dropped, and then "/a/b"
    // below. The chopping stops at one character, so that "//" ends as "/" and not as an empty
    // path.
    for (qsizetype i = 0; i < n; ++i) {
        if (path[i] == u'/' && !out.isEmpty() && out.back() == u'/')
            continue;
        out.append(path[i]);
    }
    while (out.size() > 1 && out.endsWith(u'/'))
        out.chop(1);
    return out;
}

// Unlike componentsOf(), this copies each part, so the list may outlive the path.
QStringList IndexScope::pathComponents(QStringView path)
{
    QStringList parts;
    for (auto part : path.tokenize(u'/', Qt::SkipEmptyParts))
        parts.append(part.toString());
    return parts;
}

// "/a/b/" gives "/a", and "/a" gives "/". The root is its own parent, so a loop that climbs must
// stop there; a name without any "/" gives a null string. Doubled slashes inside the path are not
// joined: "/a//b" would give "/a/".
QString IndexScope::parentPath(const QString& path)
{
    QStringView p(path);
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash).toString();
}

bool IndexScope::covers(QStringView folder, QStringView path)
{
    // The root is answered by itself and covers whatever path is given.
    return folder == u"/" || atOrBelow(path, folder);
}

bool IndexScope::isHiddenName(QStringView name)
{
    return name.size() > 0 && name[0] == u'.' && name != u"." && name != u"..";
}

QString IndexScope::lowerExtension(QStringView name)
{
    QString out;
    // The call fills `out` before either branch is chosen; without an extension the result is a
    // null string.
    return lowerExtension(name, out).isEmpty() ? QString() : out;
}

// The result is a view of `buffer`, good until the buffer next changes. `name` must not itself be
// a view of `buffer`, which is resized before the characters are read. "a.tar.GZ" gives "gz": only
// what follows the last dot counts.
QStringView IndexScope::lowerExtension(QStringView name, QString& buffer)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot, a dot that starts the name (".profile") or ends it ("name.") gives no extension.
    if (dot <= 0 || dot == name.size() - 1) {
        buffer.resize(0);
        return {};
    }
    const QStringView ext = name.mid(dot + 1);
    buffer.resize(ext.size());
    QChar* o = buffer.data();
    for (qsizetype i = 0; i < ext.size(); ++i) {
        const char16_t c = ext[i].unicode();
        // ASCII letters are lowered by hand, other characters through Qt one unit at a time, so
        // the result is always as long as the extension it came from.
        o[i] = c < 0x80 ? QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c) : ext[i].toLower();
    }
    return buffer;
}

// ---- Verdicts

QStringList IndexScope::libraryFolders(const QString& home)
{
    // The per-user support folders of a Linux desktop: caches, settings and application data.
    const QString h = normalise(home);
    // The last of these also holds the home Trash, which is why activityOf() keeps the Trash out
    // of the library rule.
    return {h + QStringLiteral("/.cache"), h + QStringLiteral("/.config"), h + QStringLiteral("/.local/share")};
}

QString IndexScope::simulatorCaches(const QString& home)
{
    return normalise(home) + QStringLiteral("/Library/Developer/CoreSimulator/Caches");
}

namespace {

// The folders derived from the home folder, built once per home and thread: every folder of a walk or
// of a loaded index asks for them.
struct HomeFolders {
    // The key of the cache, compared as given.
    QString home;
    QString simulatorCaches;
    QStringList libraryFolders;
    QString trash;
};

// One home is remembered per thread. Asking for another overwrites it in place, so references
// obtained earlier then read the new home's folders; hold them only while working with one
// configuration. Alternating between two homes rebuilds the entry every time.
const HomeFolders& homeFolders(const QString& home)
{
    thread_local std::optional<HomeFolders> cached;
    if (!cached || cached->home != home)
        cached = HomeFolders{home, IndexScope::simulatorCaches(home), IndexScope::libraryFolders(home),
                             IndexScope::homeTrash(home)};
    return *cached;
}

} // namespace

// Components are tried from the top, so the outermost match decides:
// "/p/node_modules/a/node_modules" collapses at "/p/node_modules". Collapsing does not ask whether
// a rule is disabled; that matters only to activityOf(), which countsAsActivity() consults for
// collapsed folders.
IndexScope::DirectoryVerdict IndexScope::verdict(const QString& directory, const Configuration& configuration)
{
    const QString p = normalise(directory);
    const Components components = componentsOf(p);
    const QString& caches = homeFolders(configuration.home).simulatorCaches;
    // A rule on the whole path, tried before any component so that everything from this folder
    // down shares it as one root.
    if (atOrBelow(p, caches))
        return DirectoryVerdict::collapsed(caches, Rule::buildOutput);

    for (qsizetype i = 0; i < components.size(); ++i) {
        const QStringView c = components[i];
        // In a DerivedData folder each child is a block of its own: "/p/DerivedData/App/Build"
        // collapses at "/p/DerivedData/App". The DerivedData folder itself is no block, so as the
        // last component it leaves the loop and is judged by activityOf().
        if (listed(derivedDataNames(), c)) {
            if (i == components.size() - 1)
                break;
            const QStringView next = components[i + 1];
            // The next component is looked at here because the return below skips its turn in the
            // loop. A dotted name that is itself a build folder, such as ".build", still
            // collapses.
            if (!configuration.indexHidden && isHiddenName(next) && !listed(buildFolderNames(), next)
                && !listed(derivedDataNames(), next))
                return DirectoryVerdict::hidden();
            return DirectoryVerdict::collapsed(prefixThrough(components, i + 1), Rule::buildOutput);
        }
        // Build names come before the hidden test because several begin with a dot: ".venv" must
        // collapse, not vanish as hidden.
        if (listed(buildFolderNames(), c))
            return DirectoryVerdict::collapsed(prefixThrough(components, i), Rule::buildOutput);
        // Also ahead of the hidden test: ".x.app" has the extension "app" and collapses as a
        // package.
        const QStringView e = lowerExtensionOf(c);
        if (!e.isEmpty()) {
            if (listed(mediaLibraryExtensions(), e))
                return DirectoryVerdict::collapsed(prefixThrough(components, i), Rule::mediaLibraries);
            if (listed(packageExtensions(), e))
                return DirectoryVerdict::collapsed(prefixThrough(components, i), Rule::packages);
        }
        // Reached only by names that form no block. A hidden folder above a block wins over it:
        // "/p/.x/node_modules" is hidden, because ".x" comes first.
        if (!configuration.indexHidden && isHiddenName(c))
            return DirectoryVerdict::hidden();
    }
    return activityOf(p, components, configuration);
}

// `path` is used as given, so it must already be in normal form, and `components` must be its
// parts: some rules read the one and some the other.
IndexScope::DirectoryVerdict IndexScope::activity(const QString& path, const QStringList& components,
                                                  const Configuration& configuration)
{
    Components views;
    for (const QString& c : components)
        views.append(c);
    return activityOf(path, views, configuration);
}

namespace {

// The first enabled rule that matches decides. Build output, media libraries and packages come
// before the configured folders, and these before Trash, library and hidden folders; reordering
// the steps changes the reason reported for a path that several match.
IndexScope::DirectoryVerdict activityOf(const QString& path, const Components& components,
                                        const IndexScope::Configuration& configuration)
{
    using DirectoryVerdict = IndexScope::DirectoryVerdict;
    using Rule = IndexScope::Rule;
    if (!configuration.isDisabled(Rule::buildOutput) && atOrBelow(path, homeFolders(configuration.home).simulatorCaches))
        return DirectoryVerdict::excluded(Rule::buildOutput);
    // A disabled rule does not end the search: with build output turned off,
    // "/p/node_modules/X.app" is still excluded as a package.
    for (const QStringView c : components) {
        if (auto rule = ruleOfComponent(c); rule && !configuration.isDisabled(*rule))
            return DirectoryVerdict::excluded(*rule);
    }
    for (const QString& u : configuration.userFolders)
        if (atOrBelow(path, u))
            return DirectoryVerdict::userFolder(u);
    // The home Trash lies inside the user's library and below a hidden folder: the Trash rule alone
    // decides about it, so that turning the rule off makes its contents the user's own.
    const QString& homeTrash = homeFolders(configuration.home).trash;
    const bool inHomeTrash = atOrBelow(path, homeTrash);
    // Trash folders of other disks are known by name at any depth, the home Trash by its path,
    // since its own name is plain "Trash".
    const bool inTrash = inHomeTrash || std::any_of(components.begin(), components.end(), IndexScope::isTrashName);
    if (inTrash && !configuration.isDisabled(Rule::trash))
        return DirectoryVerdict::excluded(Rule::trash);
    if (!configuration.isDisabled(Rule::library) && !inHomeTrash)
        for (const QString& lib : homeFolders(configuration.home).libraryFolders)
            if (atOrBelow(path, lib))
                return DirectoryVerdict::excluded(Rule::library);
    if (!configuration.isDisabled(Rule::hiddenFolders)) {
        // The components of the home Trash folder itself (".local") do not make its contents hidden.
        const qsizetype first = inHomeTrash ? componentsOf(homeTrash).size() : 0;
        // For "/home/u/.local/share/Trash" the search starts at component 5, so ".local" is passed
        // over while a ".git" inside the Trash still counts as hidden. Trash, build and
        // DerivedData names are exempt: when one gets this far its own rule is disabled, and
        // calling it hidden would undo that choice.
        for (qsizetype i = first; i < components.size(); ++i) {
            const QStringView c = components[i];
            if (IndexScope::isHiddenName(c) && !IndexScope::isTrashName(c) && !listed(IndexScope::buildFolderNames(), c)
                && !listed(IndexScope::derivedDataNames(), c))
                return DirectoryVerdict::excluded(Rule::hiddenFolders);
        }
    }
    return DirectoryVerdict::user();
}

} // namespace

bool IndexScope::isTrashName(QStringView name)
{
    if (!name.startsWith(u".Trash"))
        return false;
    // Six characters is exactly ".Trash". Below, at least one digit must follow the hyphen:
    // ".Trash-1000" passes, ".Trash-" and ".Trash-x" do not.
    if (name.size() == 6 || name == u".Trashes")
        return true;
    // The freedesktop per-user Trash at a volume's top: ".Trash-<uid>".
    if (name.size() < 8 || name[6] != u'-')
        return false;
    for (qsizetype i = 7; i < name.size(); ++i)
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    return true;
}

QString IndexScope::homeTrash(const QString& home)
{
    return normalise(home) + QStringLiteral("/.local/share/Trash");
}

// A cheap test for a child whose parent is already known to have the user verdict under the same
// configuration; the parent is not checked here. True means the child has that verdict too. False
// only means that this test cannot tell, and verdict() has to be asked.
bool IndexScope::isUserChildOfUser(const QString& path, QStringView name, const Configuration& configuration)
{
    // A name without a dot is not hidden, has no extension (no package or library) and is no Trash.
    if (name.isEmpty() || name.contains(u'.') || !path.endsWith(name))
        return false;
    // What is left must end in "/", or `name` was just the tail of a longer name: "/a/xy" with "y"
    // is turned away. A folder directly below the root is left to the full verdict as well.
    const QStringView parent = QStringView(path).first(path.size() - name.size());
    if (parent.size() < 2 || !parent.endsWith(u'/'))
        return false;
    for (qsizetype i = 1; i < parent.size(); ++i)   // a path in normal form only
        if (parent[i] == u'/' && parent[i - 1] == u'/')
            return false;
    // The parent's own name: the folders in a DerivedData folder are blocks of their own.
    const QStringView parentName = parent.first(parent.size() - 1).mid(parent.lastIndexOf(u'/', parent.size() - 2) + 1);
    if (listed(derivedDataNames(), parentName) || listed(derivedDataNames(), name) || listed(buildFolderNames(), name))
        return false;
    // The parent passed every whole-path rule; the child is caught by one only where it is that folder.
    const HomeFolders& h = homeFolders(configuration.home);
    // Only equality is tested: had the path been deeper inside one of these folders, its parent
    // would have been inside too and not the user's.
    if (path == h.simulatorCaches || path == h.trash || h.libraryFolders.contains(path)
        || configuration.userFolders.contains(path))
        return false;
    return true;
}

bool IndexScope::countsAsActivity(const QString& directory, const Configuration& configuration)
{
    const QString p = normalise(directory);
    const DirectoryVerdict v = verdict(p, configuration);
    switch (v.kind) {
    case DirectoryVerdict::Kind::user: return true;
    // A collapsed folder is asked again with the disabled rules in mind: with build output turned
    // off, the contents of "node_modules" can count. Hidden and excluded folders, and those under
    // a configured user folder, never do.
    case DirectoryVerdict::Kind::collapsed:
        return activityOf(p, componentsOf(p), configuration).kind == DirectoryVerdict::Kind::user;
    default: return false;
    }
}

namespace {

// Compares the first lower.size() units; any non-ASCII unit hands the question to Qt's case folding.
std::optional<bool> asciiPrefixEquals(QStringView name, QStringView lower)
{
    // `name` must have at least as many units as `lower`, which both callers check first, and
    // `lower` must already be lower-case, since only `name` is folded. A difference found before
    // the first non-ASCII unit settles the answer.
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char16_t c = name[i].unicode();
        if (c >= 0x80)
            return std::nullopt;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != lower[i].unicode())
            return false;
    }
    return true;
}

// A table as a plain list, cheaper to run through than the set's buckets.
QStringList listOf(const QSet<QString>& set) { return QStringList(set.begin(), set.end()); }

} // namespace

bool IndexScope::equalsIgnoringCase(QStringView name, QStringView lower)
{
    if (name.size() != lower.size())
        return false;
    // No value means that a non-ASCII character was met; some of these fold to ASCII letters, as
    // the Kelvin sign does to "k", so they cannot simply count as different.
    if (const auto plain = asciiPrefixEquals(name, lower))
        return *plain;
    return name.compare(lower, Qt::CaseInsensitive) == 0;
}

// An empty `lower` is a prefix of every name.
bool IndexScope::startsWithIgnoringCase(QStringView name, QStringView lower)
{
    if (name.size() < lower.size())
        return false;
    if (const auto plain = asciiPrefixEquals(name, lower))
        return *plain;
    return name.startsWith(lower, Qt::CaseInsensitive);
}

namespace {

// A table of lower-case words with the lengths they come in, so that a name of another length is
// passed over without comparing it to each.
struct Words {
    // Must be lower-case: comparisons fold only the name they are given.
    QStringList words;
    quint64 lengths = 0;   // bit n: a word of n characters (63: 63 or more)

    // The transient extensions have 3, 4 and 10 characters, which sets bits 3, 4 and 10; an
    // extension of 5 is then refused by one test, without comparing a word.
    explicit Words(const QStringList& list) : words(list)
    {
        for (const QString& w : words)
            lengths |= bit(w.size());
    }
    // Capped at 63 because shifting a 64-bit value by 64 or more is undefined.
    static quint64 bit(qsizetype length) { return quint64(1) << std::min<qsizetype>(length, 63); }
    // What equalsIgnoringCase says of `name` and any of the words: a word matches only a name of its
    // length.
    bool equalIgnoringCase(QStringView name) const
    {
        if (!(lengths & bit(name.size())))
            return false;
        for (const QString& w : words)
            if (IndexScope::equalsIgnoringCase(name, w))
                return true;
        return false;
    }
};

} // namespace

// The dot must stand inside the name, as in lowerExtension(): "app.log" is transient, while ".log"
// and "log." are not.
bool IndexScope::isTransientName(QStringView name)
{
    if (isTransientByName(name))
        return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 && isTransientExtension(name.mid(dot + 1));
}

bool IndexScope::isTransientByName(QStringView name)
{
    static const Words names(listOf(transientNames()));
    if (names.equalIgnoringCase(name))
        return true;
    // A prefix matches only a name whose first character is the prefix's, in either case (a name
    // that opens with another ASCII character is passed over).
    static const std::optional<QString> firsts = []() -> std::optional<QString> {
        // With the prefixes as they stand this yields "~..", so "report.txt" is done after one
        // look at its "r". The characters are compared with a lowered one, so a prefix that starts
        // with a letter must be written in lower case.
        QString f;
        for (const QString& prefix : transientPrefixes()) {
            if (prefix.isEmpty())
                return std::nullopt;   // an empty prefix matches every name
            f += prefix.front();
        }
        return f;
    }();
    const char16_t first = name.isEmpty() ? 0 : name[0].unicode();
    const char16_t lowered = first >= u'A' && first <= u'Z' ? char16_t(first + (u'a' - u'A')) : first;
    // A name that opens with a non-ASCII character is always compared in full, since case folding
    // might still match it. An empty name becomes character 0, is not found, and matches nothing.
    if (!firsts || first >= 0x80 || firsts->contains(QChar(lowered)))
        for (const QString& prefix : transientPrefixes())
            if (startsWithIgnoringCase(name, prefix))
                return true;
    return false;
}

// Takes the extension without its dot, in any case.
bool IndexScope::isTransientExtension(QStringView extension)
{
    static const Words extensions(listOf(transientExtensions()));
    return extensions.equalIgnoringCase(extension);
}

bool IndexScope::isVolumeMetadata(QStringView path)
{
    // Spares most paths the splitting, and relies on two things: every name in the table starts
    // with a dot, and the path is absolute, since a relative path that merely begins with such a
    // name has no "/." before it.
    if (!path.contains(u"/."))
        return false;
    for (auto part : path.tokenize(u'/', Qt::SkipEmptyParts))
        if (part.startsWith(u'.') && volumeMetadataNames().contains(part.toString()))
            return true;
    return false;
}

// ---- Tables

const QSet<QString>& IndexScope::buildFolderNames()
{
    // Matched with exact case. Adding a dotted name here also takes it out of the hidden rule, so
    // that it collapses into one block where it was hidden before.
    static const QSet<QString> s = makeSet({"node_modules", ".build", "Pods", "__pycache__", ".gradle", ".next",
                                            ".nuxt", ".venv", "venv", ".tox", ".dart_tool", ".pytest_cache",
                                            ".mypy_cache", ".ruff_cache", ".terraform"});
    return s;
}

const QSet<QString>& IndexScope::derivedDataNames()
{
    static const QSet<QString> s = makeSet({"DerivedData", "DerivedDataSigned", "DerivedDataUniversal"});
    return s;
}

const QSet<QString>& IndexScope::conditionalBuildFolderNames()
{
    // Too common as ordinary names to decide by themselves: neither verdict() nor activityOf()
    // reads this table, so a folder called "build" is judged like any other.
    static const QSet<QString> s = makeSet({"build", "target"});
    return s;
}

const QSet<QString>& IndexScope::packageExtensions()
{
    // Entries must be lower-case and without a dot, because they are looked up with the result of
    // lowerExtension(); the same holds for the media libraries below.
    static const QSet<QString> s =
        makeSet({"app", "framework", "bundle", "xcodeproj", "xcworkspace", "playground", "logicx", "band",
                 "fcpbundle", "key", "pages", "numbers", "rtfd", "kext", "plugin", "prefpane", "qlgenerator",
                 "savedsearch", "appex", "scnassets", "sketch"});
    return s;
}

const QSet<QString>& IndexScope::mediaLibraryExtensions()
{
    static const QSet<QString> s = makeSet(
        {"photoslibrary", "musiclibrary", "imovielibrary", "aplibrary", "tvlibrary", "podcastslibrary"});
    return s;
}

const QSet<QString>& IndexScope::bundleExtensions()
{
    // The union is taken once, on the first call, and both source tables are built by then because
    // their functions are called to make it.
    static const QSet<QString> s = packageExtensions() + mediaLibraryExtensions();
    return s;
}

const QSet<QString>& IndexScope::transientExtensions()
{
    static const QSet<QString> s = makeSet({"log", "lock", "tmp", "temp", "part", "crdownload", "swp", "swo"});
    return s;
}

const QSet<QString>& IndexScope::transientNames()
{
    // Written in lower case for Words, whose comparison folds the name: ".DS_Store" matches the
    // first entry.
    static const QSet<QString> s = makeSet({".ds_store", "thumbs.db", "desktop.ini", ".localized"});
    return s;
}

const QStringList& IndexScope::transientPrefixes()
{
    static const QStringList s{QStringLiteral("~$"), QStringLiteral(".~lock."), QStringLiteral("._")};
    return s;
}

const QSet<QString>& IndexScope::trashNames()
{
    // Only the fixed names; the numbered form, such as ".Trash-1000", is recognised by
    // isTrashName() alone.
    static const QSet<QString> s = makeSet({".Trash", ".Trashes"});
    return s;
}

const QSet<QString>& IndexScope::volumeMetadataNames()
{
    // Each entry must begin with a dot, or the quick test in isVolumeMetadata() would pass it
    // over.
    static const QSet<QString> s = makeSet(
        {".Spotlight-V100", ".fseventsd", ".DocumentRevisions-V100", ".TemporaryItems", ".PKInstallSandboxManager",
         ".PKInstallSandboxManager-SystemSoftware", ".MobileBackups", ".PreviousSystemInformation"});
    return s;
}

} // namespace qm
