#include "Core/Dashboard/DuplicateFigures.h"

#include "Core/Index/IndexScope.h"


#include <algorithm>
#include <cstdlib>

namespace qm {

DuplicateFreshness DuplicateFreshness::measure(const QList<FileEntry>& candidates, const DuplicateFigures& figures,
                                               double fraction)
{
    if (!figures.finishedAt)
        return none();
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
        // Touched after the scan ended. A file made or edited earlier that day, before the scan read it,
        // is as the scan saw it: counting it by the day marked a scan out of date the moment it ended
        // wherever files had arrived that day (a new home, a restored backup).
        if (entry.touch() > *figures.finishedAt)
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
