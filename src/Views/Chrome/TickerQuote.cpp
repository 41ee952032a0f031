/*
 * Fills the ticker from one dashboard snapshot, with the groups of facts in a fixed order. A group
 * whose figure is missing or below one is left out, so the list may shrink but its groups keep
 * their places. Labels pass through translation, numbers through the locale and sizes through the
 * byte formatter, so each quote holds finished text. The categories take the most work: they are
 * filtered, sorted and cut to four, and each then takes its change from one of two histories or
 * falls back to its share.
 */
#include "TickerQuote.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
// Upper case comes after the translation, as the lookup needs the text exactly as written in the
// call.
QString tickerQuoteLabel(const char* text) { return QCoreApplication::translate("Ticker", text).toUpper(); }
QString tickerQuoteWhole(qint64 n) { return QLocale().toString(n); }
} // namespace

QString TickerQuote::percent(double fraction)
{
    // A fraction that is not finite, such as 0/0, counts as 0, since llround has no defined result
    // for it. Halves round away from zero: 0.125 gives 13%.
    const double value = std::isfinite(fraction) ? fraction * 100 : 0;
    return QLocale().toString(std::llround(value)) + QLocale().percent();
}

QString TickerQuote::signedPercent(double fraction)
{
    const double value = std::isfinite(fraction) ? fraction * 100 : 0;
    const QString digits = QLocale().toString(std::fabs(value), 'f', 1);
    // The digits carry no sign, so a negative that rounds to nothing can be caught here: -0.0004
    // becomes -0.04, prints as "0.0" and takes the plus.
    const bool negative = value < 0 && digits != QLocale().toString(0.0, 'f', 1);
    return (negative ? QStringLiteral("\u2212") : QStringLiteral("+")) + digits + QLocale().percent();
}

QList<TickerQuote> TickerQuote::all(const DashboardSnapshot& s, SizeUnits units)
{
    QList<TickerQuote> out;
    if (!s.isBuilt || s.indexed.count < 1)
        return out;
    const auto bytes = [units](qint64 b) { return ByteFormat::string(b, units); };
    const auto weekIt = s.activity.constFind(DashRange::week);
    // Points into the snapshot and is null when it has no week entry, so each use below tests it
    // first.
    const RangeActivity* week = weekIt == s.activity.cend() ? nullptr : &weekIt.value();
    const qint64 total = s.onDisk.total;
    const qint64 used = s.onDisk.used();

    TickerQuote files{tickerQuoteLabel("Files"), tickerQuoteWhole(s.indexed.count), std::nullopt, Move::up, std::nullopt, std::nullopt};
    if (week && week->created >= 1) {
        files.change = QStringLiteral("+") + tickerQuoteWhole(week->created);
        files.period = tickerQuoteLabel("7 days");
    }
    out.append(files);
    if (total >= 1) {
        // Both percentages come from this one share but round separately: 0.125 gives 13% used and
        // 88% free.
        const double share = s.onDisk.capacity().usedShare();
        out.append({tickerQuoteLabel("Used"), bytes(used), percent(share), Move::flat, std::nullopt, std::nullopt});
        out.append({tickerQuoteLabel("Free"), bytes(s.onDisk.free), percent(1 - share), Move::flat, std::nullopt, std::nullopt});
    }

    QList<CategoryFigure> categories;
    for (const CategoryFigure& c : s.categories)
        if (c.stat.bytes >= 1)
            categories.append(c);
    // Stable, so kinds of equal size keep the snapshot's order.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const CategoryFigure& a, const CategoryFigure& b) { return a.stat.bytes > b.stat.bytes; });
    for (const CategoryFigure& c : categories.mid(0, 4)) {
        TickerQuote q{c.kind.label().toUpper(), bytes(c.stat.bytes), std::nullopt, Move::flat, std::nullopt, std::nullopt};
        // Change in bytes, bytes at the start and days between. All three stay 0 without a usable
        // history, which leads to the share below.
        qint64 d = 0, base = 0, span = 0;
        const auto history = s.kindHistory.constFind(c.kind);
        if (history != s.kindHistory.cend()) {
            if (const auto& change = history->change30) {
                d = change->bytes();
                base = change->from.byKind.value(c.kind.rawValue(), 0);
                span = change->to.dayIndex - change->from.dayIndex;
            } else if (!history->points.isEmpty() && history->points.first().dayIndex < history->points.last().dayIndex) {
                // Without change30 the first and last points stand in. They must lie on different
                // days, so the span is at least 1.
                d = history->points.last().bytes - history->points.first().bytes;
                base = history->points.first().bytes;
                span = history->points.last().dayIndex - history->points.first().dayIndex;
            }
        }
        if (d != 0) {
            q.move = d < 0 ? Move::down : Move::up;
            // From 200 bytes, a change of 50 gives 0.25, shown as "+25.0%". A kind that started at
            // 0 has nothing to divide by, so the signed size is shown instead.
            if (base >= 1)
                q.change = signedPercent(double(d) / double(base));
            else
                q.change = (d > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + bytes(d < 0 ? -d : d);
            // States the days really spanned, which the fallback history may make other than 30.
            q.period = countText(span, QCoreApplication::translate("Ticker", "%n day"), QCoreApplication::translate("Ticker", "%n days")).toUpper();
        } else {
            // No change known or none at all: the share carries no direction or period.
            q.change = percent(c.share);
        }
        out.append(q);
    }

    if (week && week->bytes >= 1)
        out.append({tickerQuoteLabel("Written"), bytes(week->bytes), tickerQuoteWhole(week->filesTouched), Move::up, std::nullopt,
                    tickerQuoteLabel("7 days")});
    const auto growing = s.growingFastest.constFind(DashRange::month);
    if (growing != s.growingFastest.cend() && !growing->entries.isEmpty() && growing->entries.first().bytes >= 1) {
        const auto& top = growing->entries.first();
        TickerQuote q{top.name.toUpper(), QStringLiteral("+") + bytes(top.bytes), std::nullopt, Move::up,
                      std::nullopt, tickerQuoteLabel("30 days")};
        if (top.newFiles >= 1)
            q.change = QStringLiteral("+") + tickerQuoteWhole(top.newFiles);
        out.append(q);
    }
    if (!s.largestFiles.isEmpty()) {
        const FileEntry& f = s.largestFiles.first();
        // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole path; "/a/b.txt" gives
        // "B.TXT".
        out.append({tickerQuoteLabel("Largest"), bytes(f.bytes), f.path.mid(f.path.lastIndexOf(QLatin1Char('/')) + 1).toUpper(),
                    Move::flat, std::nullopt, std::nullopt});
    }
    const qint64 freeable = s.reclaimable.total.bytes;
    if (freeable >= 1) {
        TickerQuote q{tickerQuoteLabel("Freeable"), bytes(freeable), std::nullopt, Move::flat, std::nullopt, std::nullopt};
        // The disk's total is the divisor, so without one the size stands alone.
        if (total >= 1)
            q.change = percent(double(freeable) / double(total));
        out.append(q);
    }
    if (s.trash.reading && s.trash.reading->stat && s.trash.reading->stat->bytes >= 1)
        out.append({tickerQuoteLabel("Trash"), bytes(s.trash.reading->stat->bytes), tickerQuoteWhole(s.trash.reading->stat->count),
                    Move::flat, std::nullopt, std::nullopt});
    return out;
}

} // namespace qm
