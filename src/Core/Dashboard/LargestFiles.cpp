/*
 * Turns a ranked list of files into the figure of the largest ones, each with its tags and whether
 * it may be moved to the trash. make() first counts files that agree in name and size over the
 * whole ranked list, then tags the first forty entries. It ends with setLastOpened(), which can
 * also be called again later to refresh the dates without a rebuild. The tag order follows the
 * enum's order, and both methods keep to it.
 */
#include "Core/Dashboard/LargestFiles.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace qm {

QString LargestFileTags::rawValue(LargestFileTag tag)
{
    switch (tag) {
    case LargestFileTag::package: return QStringLiteral("package");
    case LargestFileTag::inDownloads: return QStringLiteral("inDownloads");
    case LargestFileTag::screenRecording: return QStringLiteral("screenRecording");
    case LargestFileTag::notOpenedInAYear: return QStringLiteral("notOpenedInAYear");
    case LargestFileTag::sameNameAndSize: return QStringLiteral("sameNameAndSize");
    }
    return {};
}

// The context "LargestFileTag" and the English texts are the lookup keys for translations, so
// changing either loses the existing translation.
QString LargestFileTags::label(LargestFileTag tag)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("LargestFileTag", text); };
    switch (tag) {
    case LargestFileTag::package: return tr("package");
    case LargestFileTag::inDownloads: return tr("in Downloads");
    case LargestFileTag::screenRecording: return tr("screen recording");
    case LargestFileTag::notOpenedInAYear: return tr("not opened in 1 year");
    case LargestFileTag::sameNameAndSize: return tr("same name + size");
    }
    return {};
}

// The name is lower-cased once and searched for each mark, so marks must be written in lower case
// to match. Files of another kind are turned away before any text work.
bool FileTagRules::isScreenRecording(const QString& name, FileKind kind)
{
    if (kind != FileKind::video)
        return false;
    static const QStringList marks{QStringLiteral("cleanshot"), QStringLiteral("screen recording"),
                                   QString::fromUtf8("skärminspelning"), QStringLiteral("screencapture"),
                                   QStringLiteral("screen capture"),
                                   // the GNOME recorder's own names
                                   QStringLiteral("screencast from ")};
    const QString lower = name.toLower();
    for (const QString& mark : marks) {
        if (lower.contains(mark))
            return true;
    }
    return false;
}

namespace {

// The zero character cannot occur in a file name, so it keeps name and size apart: "a1" with 2
// bytes and "a" with 12 bytes would otherwise both give "a12".
QString pairKey(const FileEntry& e)
{
    return e.name().toLower() + QChar(u'\0') + QString::number(e.bytes);
}

} // namespace

LargestFilesFigure LargestFilesFigure::make(const QList<FileEntry>& ranked,
                                            const std::optional<ConcentrationFigure>& concentration, qint64 floor,
                                            const QString& home, const QHash<QString, Instant>& lastOpened,
                                            const QSet<QString>& notTheUsers, Instant now,
                                            const IndexScope::Configuration& configuration)
{
    // An empty ranking drops the given concentration and floor too.
    if (ranked.isEmpty())
        return empty();
    // Only files that share their size with another can share name and size: the names are read
    // (lower-cased, keyed) for those alone. A ranked list comes largest first, so a size's files
    // lie together; any other order looks the size up among all sizes sorted.
    const auto larger = [](const FileEntry& a, const FileEntry& b) { return a.bytes > b.bytes; };
    // Equal neighbours still count as sorted, since larger is a strict comparison.
    const bool bySize = std::is_sorted(ranked.cbegin(), ranked.cend(), larger);
    std::vector<qint64> sizes;
    if (!bySize) {
        sizes.reserve(std::size_t(ranked.size()));
        for (const FileEntry& e : ranked)
            sizes.push_back(e.bytes);
        std::sort(sizes.begin(), sizes.end());
    }
    // With sizes 9, 5, 5, 2 in order, only indexes 1 and 2 have an equal neighbour. Unsorted input
    // finds the same answer as a range of more than one in the sorted sizes.
    const auto sizeShared = [&](qsizetype i) {
        const qint64 bytes = ranked[i].bytes;
        if (bySize)
            return (i > 0 && ranked[i - 1].bytes == bytes) || (i + 1 < ranked.size() && ranked[i + 1].bytes == bytes);
        const auto [from, to] = std::equal_range(sizes.cbegin(), sizes.cend(), bytes);
        return to - from > 1;
    };
    // Counts cover every ranked file, not just the listed ones, so a listed file is tagged even
    // when its twin ranks below the cut.
    QHash<QString, int> counts;
    for (qsizetype i = 0; i < ranked.size(); ++i)
        if (sizeShared(i))
            ++counts[pairKey(ranked[i])];
    LargestFilesFigure figure;
    for (int n : std::as_const(counts)) {
        // Each group adds its members beyond the first: three alike files add 2, not the 3 pairs
        // they could form.
        if (n >= 2)
            figure.sameNameAndSizePairs += n - 1;
    }
    // The closing slash keeps a sibling such as "Downloads-old" from matching.
    const QString downloads = home + QStringLiteral("/Downloads/");
    const bool transientAllowed = configuration.isDisabled(IndexScope::Rule::transientFiles);
    const qsizetype n = std::min<qsizetype>(listed, ranked.size());
    for (qsizetype i = 0; i < n; ++i) {
        const FileEntry& e = ranked[i];
        LargestFile file;
        file.entry = e;
        const QString name = e.name();
        if (e.isPackage)
            file.tags.append(LargestFileTag::package);
        if (e.path.startsWith(downloads))
            file.tags.append(LargestFileTag::inDownloads);
        // A kind value that is not recognised becomes other, and so is never a recording.
        if (FileTagRules::isScreenRecording(name, FileKind::fromRawValue(e.kind).value_or(FileKind::other)))
            file.tags.append(LargestFileTag::screenRecording);
        // Asking sizeShared() first avoids building a key for a file that was never counted.
        if (sizeShared(i) && counts.value(pairKey(e)) > 1)
            file.tags.append(LargestFileTag::sameNameAndSize);
        // Membership in notTheUsers outranks the rest. Packages are refused in both other
        // branches, and a transient name is refused only while the transient-files rule is on.
        if (notTheUsers.contains(e.path))
            file.canTrash = false;
        else if (transientAllowed)
            file.canTrash = !e.isPackage;
        else
            file.canTrash = !IndexScope::isTransientName(name) && !e.isPackage;
        figure.files.append(file);
    }
    figure.concentration = concentration;
    figure.floor = floor;
    figure.confidence = Confidence::exact;
    figure.setLastOpened(lastOpened, now);
    return figure;
}

// The old tag is removed before the test, so repeated calls never double it. A file missing from
// lastOpened loses its date and gets no tag, and neither does one whose age is exactly
// notOpenedSeconds, because the comparison is strict.
void LargestFilesFigure::setLastOpened(const QHash<QString, Instant>& lastOpened, Instant now)
{
    for (LargestFile& file : files) {
        auto opened = lastOpened.constFind(file.entry.path);
        file.lastOpened = opened != lastOpened.cend() ? std::optional<Instant>(*opened) : std::nullopt;
        file.tags.removeAll(LargestFileTag::notOpenedInAYear);
        if (file.lastOpened && now - *file.lastOpened > notOpenedSeconds) {
            // The tags keep their fixed order: this one goes before any that follows it there.
            const auto after = std::find_if(file.tags.begin(), file.tags.end(),
                                            [](LargestFileTag t) { return t > LargestFileTag::notOpenedInAYear; });
            file.tags.insert(after, LargestFileTag::notOpenedInAYear);
        }
    }
}

} // namespace qm
