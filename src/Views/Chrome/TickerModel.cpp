/*
 * Feeds dashboard facts through a TickerSettle, which decides whether a new list shows now, waits
 * for the timer or changes nothing. readIndex turns the index's snapshot into quotes and hands
 * them to offer; the timer leads to settleTimerFired, and a dashboard coming back on screen to
 * refreshNow. runs is laid out from the settled list each time it is read, so runsChanged is
 * emitted only when that list has changed. Opacity takes a separate path from the settings, with
 * its own signal.
 */
#include "TickerModel.h"

#include "ChromeSources.h"
#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"

#include <QDateTime>

#include <cmath>

namespace qm {

namespace {
// Wall time, not a monotonic count: it jumps when the system clock is set.
qint64 wallMs() { return QDateTime::currentMSecsSinceEpoch(); }
} // namespace

TickerModel::TickerModel(QObject* parent) : TickerModel(&ChromeSources::index(), &wallMs, parent) {}

TickerModel::TickerModel(StorageIndex* index, TickerSettle::Clock clock, QObject* parent)
    : QObject(parent), m_index(index), m_settle(std::move(clock))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TickerModel::settleTimerFired);
    if (m_index) {
        connect(m_index, &StorageIndex::derivedChanged, this, &TickerModel::readIndex);
        // While the dashboard is hidden the index holds its figures back; when it shows again the
        // strip shows the current ones at once, not a minute later.
        connect(m_index, &StorageIndex::dashboardOnScreenChanged, this, [this] {
            // The signal comes for hiding as well as showing; only showing brings the strip up to
            // date.
            if (m_index->dashboardOnScreen())
                refreshNow();
        });
    }
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::topBarWashEnabledChanged, this, &TickerModel::readSettings);
    connect(&settings, &AppSettings::topBarWashBrightnessChanged, this, &TickerModel::readSettings);
    connect(&settings, &AppSettings::sizeUnitsChanged, this, &TickerModel::readIndex);
    readSettings();
    readIndex();
}

QVariantList TickerModel::runs() const
{
    QVariantList list;
    for (const Run& r : runsFor(m_settle.shown()))
        list.append(QVariantMap{{"text", r.text}, {"font", r.font}, {"kern", r.kern}, {"colour", r.colour}});
    return list;
}

void TickerModel::offer(const QList<TickerQuote>& quotes)
{
    // Just one outcome emits. After "waiting" the timer is left as it is, so a stream of new lists
    // doesn't restart the wait.
    switch (m_settle.offer(quotes)) {
    case TickerSettle::Outcome::unchanged:
    case TickerSettle::Outcome::waiting:
        return;
    case TickerSettle::Outcome::schedule:
        // The dereference relies on "schedule" coming with a due time. Whatever wait that names,
        // the timer runs no longer than settleMs.
        m_timer.start(int(std::min<qint64>(*m_settle.timerDueMs(), TickerSettle::settleMs)));
        return;
    case TickerSettle::Outcome::shown:
        Q_EMIT runsChanged();
        return;
    }
}

void TickerModel::settleTimerFired()
{
    // A direct call can arrive while the timer is still running; stopping it prevents a second
    // firing for the same wait.
    m_timer.stop();
    if (m_settle.fire())
        Q_EMIT runsChanged();
}

void TickerModel::refreshNow()
{
    m_timer.stop();
    if (m_settle.refresh())
        Q_EMIT runsChanged();
    // refresh works on what m_settle already holds, so the index's current list is offered
    // afterwards and goes through the usual outcomes.
    readIndex();
}

void TickerModel::readIndex()
{
    if (!m_index)
        return;
    const auto& snapshot = m_index->derived().dashboard;
    // A missing snapshot is offered as an empty list instead of being skipped, so that old facts
    // can give way.
    offer(snapshot ? TickerQuote::all(*snapshot, AppSettings::shared().sizeUnits()) : QList<TickerQuote>{});
}

void TickerModel::readSettings()
{
    const AppSettings& s = AppSettings::shared();
    const double next = opacityFor(s.topBarWashEnabled(), s.topBarWashBrightness());
    if (next == m_opacity)
        return;
    m_opacity = next;
    Q_EMIT stripOpacityChanged();
}

QList<TickerModel::Run> TickerModel::runsFor(const QList<TickerQuote>& quotes)
{
    const QString two = QStringLiteral("  ");
    QList<Run> out;
    for (const TickerQuote& q : quotes) {
        out.append({q.symbol, QStringLiteral("symbol"), 0.9, QStringLiteral("second")});
        out.append({two, QStringLiteral("figure"), 0, QString()});
        out.append({q.value, QStringLiteral("figure"), 0, QStringLiteral("primary")});
        // A quote with change and period yields eight runs, one without a change four. The period
        // is dropped when there is no change for it to describe.
        if (q.change) {
            QString arrow;
            if (q.move == TickerQuote::Move::up)
                arrow = QStringLiteral("\u25B2 ");
            else if (q.move == TickerQuote::Move::down)
                arrow = QStringLiteral("\u25BC ");
            QString colour;
            // An explicit tone overrules the direction: a rise with a bad tone keeps its up arrow
            // but is coloured "bad".
            if (q.tone)
                colour = *q.tone == TickerQuote::Tone::good  ? QStringLiteral("good")
                         : *q.tone == TickerQuote::Tone::bad ? QStringLiteral("bad")
                                                             : QStringLiteral("quiet");
            else
                colour = q.move == TickerQuote::Move::up     ? QStringLiteral("good")
                         : q.move == TickerQuote::Move::down ? QStringLiteral("bad")
                                                             : QStringLiteral("quiet");
            out.append({two, QStringLiteral("figure"), 0, QString()});
            out.append({arrow + *q.change, QStringLiteral("figure"), 0, colour});
            if (q.period) {
                out.append({two, QStringLiteral("figure"), 0, QString()});
                out.append({*q.period, QStringLiteral("period"), 0.5, QStringLiteral("quiet")});
            }
        }
        // The wide gap follows the last fact too, so repeated copies of the segment don't run
        // together.
        out.append({QString(8, QLatin1Char(' ')), QStringLiteral("figure"), 0, QString()});
    }
    return out;
}

double TickerModel::opacityFor(bool washEnabled, int brightness)
{
    if (!washEnabled)
        return 0;
    // Brightness 50 gives 0.4, while 10 is raised to 20 and gives 0.16.
    return double(float(std::clamp(brightness, 20, 100) / 100.0 * 0.8));
}

int TickerModel::copies(double width, double segment)
{
    // Written as a negated test so that NaN is refused as well; "<= 0" would let it through. A
    // width of 1000 with a segment of 300 gives 4 + 2 = 6 copies.
    if (!(width > 0) || !(segment > 0))
        return 0;
    return int(std::ceil(width / segment)) + 2;
}

QVariantList TickerModel::fadeStops(double width)
{
    if (!(width > 0))
        return {0, 0, 1, 1};
    const double in = std::min(1.0, 76 / width);
    // Stops must not run backwards on narrow strips. Width 760 gives 0, 0.1, 0.9, 1; at 80 the
    // fade-in ends at 0.95, so the third stop moves to 0.96; below 76 both middle stops are 1.
    return {0, in, std::min(1.0, std::max(0.9, in + 0.01)), 1};
}

} // namespace qm

#include "moc_TickerModel.cpp"
