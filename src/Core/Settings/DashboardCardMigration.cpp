/*
 * Rewrites stored dashboard card ids through two constant tables, one mapping old ids to new ones
 * and one listing ids to drop. The list functions share one order: skip retired ids, translate the
 * rest, then compare the translated id with those already emitted, so the first occurrence keeps
 * its place. Layout texts go through parseLayoutEntry first, which reads both numbers with
 * strictInteger.
 */
#include "Core/Settings/DashboardCardMigration.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

const QHash<QString, QString>& renamed()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("largestFolders"), QStringLiteral("growingFastest")},
        {QStringLiteral("largestAndRecent"), QStringLiteral("largestFiles")},
    };
    return table;
}

const QSet<QString>& retired()
{
    static const QSet<QString> table{QStringLiteral("fileCounts"), QStringLiteral("concentration"),
                                     QStringLiteral("recentFiles")};
    return table;
}

QString current(const QString& id)
{
    // A single lookup, not a chain; an id outside the table comes back unchanged.
    return renamed().value(id, id);
}

} // namespace

bool DashboardCardMigration::isLegacy(const QString& id)
{
    return renamed().contains(id) || retired().contains(id);
}

std::optional<qint64> DashboardCardMigration::strictInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the lowest 64-bit value fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, since signed overflow is undefined. Division truncates toward
        // zero: at -922337203685477580 a digit 8 passes and lands exactly on the minimum, while a
        // digit 9 is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 is accepted only with a
        // minus sign.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        return -value;
    }
    return value;
}

QStringList DashboardCardMigration::normalise(const QStringList& cards, bool insertsReclaimable)
{
    if (cards.isEmpty())
        return {};
    // Must look at the input, because the output no longer holds any legacy id.
    const bool hadLegacy = std::any_of(cards.begin(), cards.end(), [](const QString& id) { return isLegacy(id); });
    QStringList out;
    QSet<QString> emitted;
    for (const QString& id : cards) {
        if (retired().contains(id))
            continue;
        const QString now = current(id);
        // Compares the new id, so largestFolders followed by growingFastest yields one
        // growingFastest.
        if (emitted.contains(now))
            continue;
        emitted.insert(now);
        out.append(now);
    }
    const QString reclaimable = QStringLiteral("reclaimable");
    // A list of retired ids alone, such as fileCounts, therefore ends up as just reclaimable.
    if (insertsReclaimable && hadLegacy && !emitted.contains(reclaimable))
        out.prepend(reclaimable);
    return out;
}

QStringList DashboardCardMigration::normaliseLayout(const QStringList& layout)
{
    QStringList out;
    QSet<QString> emitted;
    for (const QString& text : layout) {
        const auto entry = parseLayoutEntry(text);
        // A malformed entry is skipped before its id is recorded, so a later valid entry for the
        // same card still counts.
        if (!entry || retired().contains(entry->id))
            continue;
        const QString id = current(entry->id);
        if (emitted.contains(id))
            continue;
        emitted.insert(id);
        // For example, "largestFolders|20|1" becomes "growingFastest|12|1".
        out.append(id + QLatin1Char('|') + QString::number(std::clamp<qint64>(entry->span, 3, 12)) + QLatin1Char('|')
                   + QString::number(entry->height));
    }
    return out;
}

std::optional<DashboardCardMigration::LayoutEntry> DashboardCardMigration::parseLayoutEntry(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char('|'));
    if (pieces.size() != 3)
        return std::nullopt;
    const auto span = strictInteger(pieces.at(1));
    const auto height = strictInteger(pieces.at(2));
    // The height range check also makes the narrowing to int below lossless.
    if (!span || !height || *height < 0 || *height > 2)
        return std::nullopt;
    return LayoutEntry{pieces.at(0), *span, int(*height)};
}

QSet<QString> DashboardCardMigration::normaliseKnown(const QSet<QString>& known)
{
    QSet<QString> out;
    for (const QString& id : known) {
        // The set merges an old id with its new one when both are present.
        if (!retired().contains(id))
            out.insert(current(id));
    }
    return out;
}

} // namespace qm
