/*
 * Estimates the space conversion would save from a fixed table of rules. figures() looks up each
 * extension through byExtension(), sums the totals per rule, applies the rule's factor and keeps
 * the worthwhile ones; names() and targets() turn that list into text for the user's locale.
 */
#include "Core/Dashboard/ConversionEstimate.h"

#include <QLocale>

#include <algorithm>

namespace qm::ConversionEstimate {

QString rawValue(Target target)
{
    return target == Target::heic ? QStringLiteral("heic") : QStringLiteral("hevc");
}

QString label(Target target)
{
    return target == Target::heic ? QStringLiteral("HEIC") : QStringLiteral("HEVC (MP4)");
}

const QList<Rule>& rules()
{
    // Extensions must be lower case, as lookups lower their input first. The row order decides
    // ties in figures().
    static const QList<Rule> table{
        {QStringLiteral("png"), {QStringLiteral("png")}, QStringLiteral("PNG"), Target::heic, 0.5},
        {QStringLiteral("jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}, QStringLiteral("JPEG"), Target::heic, 0.55},
        {QStringLiteral("tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")}, QStringLiteral("TIFF"), Target::heic, 0.25},
        {QStringLiteral("bmp"), {QStringLiteral("bmp")}, QStringLiteral("BMP"), Target::heic, 0.15},
        {QStringLiteral("mov"), {QStringLiteral("mov")}, QStringLiteral("MOV"), Target::hevc, 0.6},
        {QStringLiteral("avi"), {QStringLiteral("avi")}, QStringLiteral("AVI"), Target::hevc, 0.5},
        {QStringLiteral("mpeg"), {QStringLiteral("mpg"), QStringLiteral("mpeg")}, QStringLiteral("MPEG"), Target::hevc, 0.5},
    };
    return table;
}

const QHash<QString, Rule>& byExtension()
{
    // Built once from the table; jpg and jpeg both lead to the same rule.
    static const QHash<QString, Rule> map = [] {
        QHash<QString, Rule> m;
        for (const Rule& r : rules()) {
            for (const QString& source : r.sources)
                m.insert(source, r);
        }
        return m;
    }();
    return map;
}

std::optional<Rule> rule(const QString& extension)
{
    auto it = byExtension().constFind(extension.toLower());
    if (it == byExtension().cend())
        return std::nullopt;
    return *it;
}

QList<Figure> figures(const QHash<QString, CategoryStat>& extensions, qint64 minimum)
{
    // Keyed by rule id, so jpg, JPG and jpeg add up to one JPEG total before the minimum is
    // applied.
    QHash<QString, CategoryStat> totals;
    for (auto it = extensions.cbegin(); it != extensions.cend(); ++it) {
        auto r = byExtension().constFind(it.key().toLower());
        if (r != byExtension().cend())
            totals[r->id].add(*it);
    }
    QList<Figure> kept;
    for (const Rule& r : rules()) {
        auto total = totals.constFind(r.id);
        if (total == totals.cend() || total->count <= 0)
            continue;
        // The fraction is cut off: 1001 bytes of PNG at 0.5 give 500 after, a saving of 501.
        const auto after = qint64(r.factor * double(total->bytes));
        if (total->bytes - after >= minimum)
            kept.append(Figure{r, *total, after});
    }
    // Stable, so equal savings stay in the table order in which they were gathered.
    std::stable_sort(kept.begin(), kept.end(), [](const Figure& a, const Figure& b) { return a.saving() > b.saving(); });
    return kept;
}

QString names(const QList<Figure>& figures)
{
    QStringList parts;
    for (const Figure& f : figures)
        parts.append(f.rule.displayName);
    return QLocale().createSeparatedList(parts);
}

QString targets(const QList<Figure>& figures)
{
    QList<Target> seen;
    QStringList parts;
    for (const Figure& f : figures) {
        // Names each target once, in order of first appearance: PNG, MOV, JPEG give HEIC, then
        // HEVC (MP4).
        if (!seen.contains(f.rule.target)) {
            seen.append(f.rule.target);
            parts.append(label(f.rule.target));
        }
    }
    return QLocale().createSeparatedList(parts);
}

} // namespace qm::ConversionEstimate
