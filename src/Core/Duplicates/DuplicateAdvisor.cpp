/*
 * Judges the copies of a group from their paths and modification times. advice() gives a verdict
 * when the names or the folders single out one copy, and keeper() takes that verdict or falls back
 * to a ranking, so a non-empty list yields a path even without advice. Names are judged through
 * origins(), which peels copy markers off step by step; folders through place(), whose enum values
 * double as ranks. The shared state is the lower-cased home path, kept under a mutex.
 */
#include "Core/Duplicates/DuplicateAdvisor.h"

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Index/IndexScope.h"

#include <QDir>
#include <QSet>

#include <mutex>

namespace qm {

namespace {

std::mutex g_homeLock;
std::optional<QString> g_home;

// Hands back a copy made under the lock, so a later setHomeForTesting() cannot change the text a
// caller is reading. The path is stored in lower case because place() compares it with a
// lower-cased folder.
QString lowerHome()
{
    std::lock_guard guard(g_homeLock);
    if (!g_home)
        g_home = QDir::homePath().toLower();
    return *g_home;
}

// The path extension as file browsers split it: after the last dot, unless that dot starts the name.
std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    // "backup.tar.gz" splits into "backup.tar" and "gz"; ".profile" has its last dot at 0 and
    // stays whole.
    return {name.left(dot), name.mid(dot + 1)};
}

bool allNumeric(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Beyond decimal digits this lets through number letters such as "Ⅳ" and other number
        // signs such as "②".
        if (!c.isDigit() && c.category() != QChar::Number_Letter && c.category() != QChar::Number_Other)
            return false;
    }
    return true;
}

} // namespace

void DuplicateAdvisor::setHomeForTesting(const QString& home)
{
    std::lock_guard guard(g_homeLock);
    g_home = home.toLower();
}

std::optional<QString> DuplicateAdvisor::strippingMarker(const QString& n)
{
    // " (2)": everything before the space, and nothing more is stripped.
    if (n.endsWith(QLatin1Char(')'))) {
        const qsizetype open = n.lastIndexOf(QLatin1Char('('));
        // A bracket at position 0 is passed over, because the test below reads the character
        // before it.
        if (open > 0) {
            // The length leaves out both brackets: "a (12)" has 6 characters and its bracket at 2,
            // so 6 - 2 - 2 = 2 characters remain, "12".
            const QStringView inside = QStringView(n).mid(open + 1, n.size() - open - 2);
            if (allNumeric(inside) && n.at(open - 1) == QLatin1Char(' '))
                return n.left(open - 1);
        }
    }
    QString w = n;
    const qsizetype space = n.lastIndexOf(QLatin1Char(' '));
    if (space >= 0) {
        const QString number = n.mid(space + 1);
        bool ok = false;
        const int value = number.toInt(&ok, 10);
        // Takes 2 to 99 as a copy number: "photo 2" becomes "photo", while "photo 1" and "report
        // 2024" keep theirs. allNumeric() turns away a sign, which toInt() alone would accept.
        if ((number.size() == 1 || number.size() == 2) && allNumeric(number) && ok && value >= 2)
            w = n.left(space);
    }
    // Tested after the number is gone, so "report copy 2" loses " 2" and then " copy" in a single
    // call. The 5 is the length of " copy".
    if (w.toLower().endsWith(QLatin1String(" copy")))
        return w.left(w.size() - 5);
    if (w.size() < n.size())
        return w;
    return std::nullopt;
}

QStringList DuplicateAdvisor::origins(const QString& name)
{
    auto [base, ext] = splitExtension(name);
    QStringList out;
    // Each round works on the previous result: "a copy 2 (3).txt" gives "a copy 2.txt", then
    // "a.txt", and the third round finds no marker and stops.
    for (int i = 0; i < 3; ++i) {
        const std::optional<QString> stripped = strippingMarker(base);
        if (!stripped)
            break;
        out.append(ext.isEmpty() ? *stripped : *stripped + QLatin1Char('.') + ext);
        base = *stripped;
    }
    return out;
}

FilePlace DuplicateAdvisor::place(const QString& folder)
{
    // The added slash lets the folder itself match, not just what lies below it: "/x/.cache"
    // becomes "/x/.cache/".
    const QString l = folder.toLower() + QLatin1Char('/');
    // The derived folders, with Linux's own caches and Trash folders beside the listed ones.
    static const char* const derivedWords[] = {
        "/library/caches/", "/library/containers/", "/library/developer/", "/caches/", "/.cache/", "/tmp/",
        "/var/folders/", "/.trash/", "/.local/share/trash/",
    };
    for (const char* word : derivedWords) {
        if (l.contains(QLatin1String(word)))
            return FilePlace::derived;
    }
    // Trash folders on other volumes carry a user number after the dash, as in ".Trash-1000", so
    // this pattern has no closing slash.
    if (l.contains(QLatin1String("/.trash-")))
        return FilePlace::derived;
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (IndexScope::buildFolderNames().contains(part) || IndexScope::derivedDataNames().contains(part))
            return FilePlace::derived;
    }
    // The slash keeps "/home/x2" from passing as part of "/home/x". Just the first folder below
    // home decides, so "~/work/Documents" is ordinary. The derived tests came earlier and win: a
    // cache inside Documents is still derived.
    const QString home = lowerHome() + QLatin1Char('/');
    if (l.startsWith(home)) {
        const QString rest = l.mid(home.size());
        const QString first = rest.left(rest.indexOf(QLatin1Char('/')));
        if (first == QLatin1String("downloads") || first == QLatin1String("desktop"))
            return FilePlace::staging;
        if (first == QLatin1String("documents") || first == QLatin1String("pictures") || first == QLatin1String("movies")
            || first == QLatin1String("videos") || first == QLatin1String("music"))
            return FilePlace::filed;
    }
    return FilePlace::ordinary;
}

std::optional<KeepAdvice> DuplicateAdvisor::advice(const QList<FileEntry>& entries)
{
    if (entries.size() < 2)
        return std::nullopt;
    QSet<QString> names;
    for (const FileEntry& e : entries)
        names.insert(lastPathComponent(e.path));
    std::optional<QString> original;
    int originals = 0;
    for (const FileEntry& e : entries) {
        const QStringList from = origins(lastPathComponent(e.path));
        // A marker counts only if a name it points to is in the group: "report copy.txt" without
        // "report.txt" beside it is itself an original.
        const bool derives = std::any_of(from.cbegin(), from.cend(), [&](const QString& o) { return names.contains(o); });
        if (!derives) {
            ++originals;
            original = e.path;
        }
    }
    // Two copies with the same plain name in different folders make two originals, and then the
    // names decide nothing.
    if (originals != 1)
        original.reset();

    std::optional<QString> filed;
    // One below the lowest rank, so the first entry is taken whatever its place.
    int best = int(FilePlace::derived) - 1;
    int atBest = 0;
    for (const FileEntry& e : entries) {
        const int p = int(place(parentPath(e.path)));
        if (p > best) {
            best = p;
            atBest = 1;
            filed = e.path;
        } else if (p == best) {
            ++atBest;
        }
    }
    if (atBest != 1 || best != int(FilePlace::filed))
        filed.reset();

    // Names and folders must not contradict each other. If "a.txt" lies in Downloads and "a
    // copy.txt" in Documents, each points to a different copy and no advice is given.
    if (original && filed)
        return *original == *filed ? std::optional<KeepAdvice>(KeepAdvice{*original, KeepReason::originalName}) : std::nullopt;
    if (original)
        return KeepAdvice{*original, KeepReason::originalName};
    if (filed)
        return KeepAdvice{*filed, KeepReason::filedLocation};
    return std::nullopt;
}

QString DuplicateAdvisor::keeper(const QList<FileEntry>& entries, const std::optional<KeepAdvice>& advice)
{
    if (advice)
        return advice->path;
    if (entries.isEmpty())
        return QString();
    const FileEntry* best = &entries.first();
    int bestPlace = int(place(parentPath(best->path)));
    for (qsizetype i = 1; i < entries.size(); ++i) {
        const FileEntry& e = entries.at(i);
        const int p = int(place(parentPath(e.path)));
        // The higher place wins, then the earlier modification time, then the smaller path. The
        // path as last resort makes the choice independent of the order of the list.
        const bool better = p > bestPlace
            || (p == bestPlace && (e.modified < best->modified || (e.modified == best->modified && e.path < best->path)));
        if (better) {
            best = &e;
            bestPlace = p;
        }
    }
    return best->path;
}

} // namespace qm
