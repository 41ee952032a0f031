// Version families: files of one folder whose names differ only by a version ending.

#include "Core/Dashboard/HealthFigures.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace qm {

namespace {

// Finds files of one folder that look like versions of the same document. Each file name is
// reduced to a stem by stripping marker words and short numbers from its end, and the files are
// grouped by folder and stem. Groups of 2 to 12 files with at least one version mark become
// families. A family is sorted by modification time, so its last file counts as the newest and the
// bytes of the others as what could be freed.
const QSet<QString>& versionMarkers()
{
    static const QSet<QString> markers{
        QStringLiteral("final"),   QStringLiteral("finals"), QStringLiteral("copy"), QStringLiteral("copies"),
        QStringLiteral("backup"),  QStringLiteral("bak"),    QStringLiteral("old"),  QStringLiteral("new"),
        QStringLiteral("draft"),   QStringLiteral("export"), QStringLiteral("edit"), QStringLiteral("edited"),
        QStringLiteral("rev"),     QStringLiteral("revised"), QStringLiteral("version"), QStringLiteral("ver"),
    };
    return markers;
}

// A whole decimal integer with an optional "+" that fits 64 bits.
bool versionReadsAsInteger(QStringView word)
{
    if (word.startsWith(u'+'))
        word = word.mid(1);
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Digits alone can still overflow 64 bits, and then ok comes back false.
    bool ok = false;
    (void)word.toLongLong(&ok);
    return ok;
}

// Oldest first, because family takes the last entry as the newest; size and then name settle equal
// times.
bool versionEntryBefore(const FileEntry& a, const FileEntry& b)
{
    if (a.modified != b.modified)
        return a.modified < b.modified;
    if (a.bytes != b.bytes)
        return a.bytes < b.bytes;
    return a.name() < b.name();
}

} // namespace

std::optional<VersionAnalyzer::Reduced> VersionAnalyzer::reduce(const QString& fileName)
{
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut, and a dot at the very start is not taken for one, so
    // ".profile" stays whole.
    if (dot > 0)
        base.truncate(dot);
    base = base.toLower();
    base.replace(QLatin1Char('_'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    QStringList words = base.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    bool removed = false;
    bool versioned = false;
    // Strips words from the end but leaves at least one. "Report_final_v2.docx" splits into
    // report, final and v2, and ends as the stem "report", versioned. "report-2023" loses nothing,
    // since 2023 has four characters.
    while (words.size() > 1) {
        const QString& last = words.last();
        if (versionReadsAsInteger(last) && last.size() < 4) {
            // a short number: removed, no mark
        } else if (versionMarkers().contains(last)
                   || (last.size() > 1 && last.startsWith(u'v') && versionReadsAsInteger(QStringView(last).mid(1)))) {
            versioned = true;
        } else {
            break;
        }
        words.removeLast();
        removed = true;
    }
    // A short first word is too weak a stem to group by: "my-draft" reduces to "my" and is
    // refused.
    if (!removed || words.first().size() < 3)
        return std::nullopt;
    return Reduced{words.join(QLatin1Char('-')), versioned};
}

VersionFamily VersionAnalyzer::family(const QString& id, const QString& stem, const QString& directory,
                                      QList<FileEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), versionEntryBefore);
    VersionFamily f;
    f.id = id;
    f.stem = stem;
    f.directory = directory;
    f.entries = std::move(entries);
    if (!f.entries.isEmpty())
        f.newest = f.entries.last();
    for (const FileEntry& e : f.entries)
        f.bytes += e.bytes;
    // Everything but the newest: files of 10, 20 and 30 bytes, the last one newest, give 30.
    f.couldFree = f.bytes - f.newest.bytes;
    return f;
}

QList<VersionFamily> VersionAnalyzer::families(const QList<FileEntry>& files)
{
    QHash<QString, QList<FileEntry>> groups;
    QSet<QString> versioned;
    for (const FileEntry& e : files) {
        const qsizetype slash = e.path.lastIndexOf(QLatin1Char('/'));
        const auto reduced = reduce(e.path.mid(slash + 1));
        if (!reduced)
            continue;
        // The control character keeps folder and stem apart, so the key can be split again below.
        // The extension is not part of it: "plan-v1.doc" and "plan-v2.pdf" share a group.
        const QString key = e.path.left(std::max<qsizetype>(slash, 0)) + QChar(0x0001) + reduced->stem;
        groups[key].append(e);
        if (reduced->isVersioned)
            versioned.insert(key);
    }
    QList<VersionFamily> out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        // Numbers alone make no family: "scan-1" and "scan-2" share a stem but carry no mark,
        // while "scan-1" and "scan-final" qualify.
        if (it->size() < 2 || it->size() > 12 || !versioned.contains(it.key()))
            continue;
        const QStringList parts = it.key().split(QChar(0x0001), Qt::SkipEmptyParts);
        if (parts.size() != 2)
            continue;
        out.append(family(it.key(), parts[1], parts[0], *it));
    }
    // A hash has no fixed order, so families of equal size are ordered by id, which is unique
    // here.
    std::stable_sort(out.begin(), out.end(), [](const VersionFamily& a, const VersionFamily& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.id < b.id;
    });
    return out;
}

} // namespace qm
