#include "Core/Dashboard/DuplicateFigures.h"

#include "Core/Index/IndexScope.h"
#include "Core/Time/DayIndex.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdlib>

namespace qm {

DuplicateFreshness DuplicateFreshness::measure(const QList<FileEntry>& candidates, const DuplicateFigures& figures,
                                               double fraction)
{
    if (!figures.finishedAt)
        return none();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const qint64 scanDay = DayIndex::index(*figures.finishedAt, zone);
    QStringList prefixes;
    for (const QString& folder : figures.excludedFolders)
        prefixes.append(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    QSet<QString> extensions;
    for (QString ext : figures.excludedExtensions) {
        while (!ext.isEmpty() && (ext.front() == QLatin1Char('.') || ext.front() == QLatin1Char(' ')))
            ext.remove(0, 1);
        while (!ext.isEmpty() && (ext.back() == QLatin1Char('.') || ext.back() == QLatin1Char(' ')))
            ext.chop(1);
        if (!ext.isEmpty())
            extensions.insert(ext.toLower());
    }
    DuplicateFreshness result;
    result.finishedAt = figures.finishedAt;
    result.filesAtScan = figures.filesAtScan;
    result.fraction = fraction;
    for (const FileEntry& entry : candidates) {
        const bool dropped = std::any_of(prefixes.cbegin(), prefixes.cend(),
                                         [&](const QString& p) { return entry.path.startsWith(p); })
            || (!extensions.isEmpty()
                && extensions.contains(IndexScope::lowerExtension(QStringView(entry.path).mid(
                    entry.path.lastIndexOf(QLatin1Char('/')) + 1))));
        if (dropped)
            continue;
        ++result.filesNow;
        if (DayIndex::index(entry.touch(), zone) >= scanDay)
            ++result.touchedSince;
    }
    return result;
}

bool DuplicateFreshness::isOutOfDate() const
{
    if (!finishedAt || filesNow < 1)
        return false;
    return double(std::llabs(filesNow - filesAtScan) + touchedSince) >= fraction * double(filesNow);
}

} // namespace qm
