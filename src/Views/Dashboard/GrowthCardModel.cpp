/*
 * Turns a volume's stored usage readings into the values a QML card shows. Changes of volume,
 * index, history, size units and range lead to refresh(), which fetches one curve, stores it with
 * its volume and phase and signals when something differs. The getters compute their texts and
 * lists from that stored state when they are read, so they agree with one another between two
 * refreshes. refresh() ends in warm(), which prepares the four ranges ahead of use: the history's
 * curves first, then the chart layouts on a worker, with a run dropped once a newer one has begun.
 */
#include "GrowthCardModel.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/Growth/ZoomAxis.h"
#include "Core/History/HistoryStore.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Time/DayIndex.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"
#include "Theme/KindStyle.h"
#include "Views/Chrome/ChromeSources.h"

#include <QDateTime>
#include <QThreadPool>

namespace qm {

namespace {

// The enum's value is itself the number of days handed to HistoryStore::curve(), here and in
// refresh(), so a range added to this list must keep to that.
constexpr std::array<DashRange, 4> kGrowthCardRanges{DashRange::week, DashRange::month, DashRange::quarter, DashRange::year};

QString growthCardModelText(const char* text) { return QCoreApplication::translate("GrowthCard", text); }

qint64 growthCardModelToday() { return DayIndex::index(QDateTime::currentDateTime()); }

QVariantList growthCardModelPoints(const QList<LineChartPoint>& points)
{
    QVariantList out;
    out.reserve(points.size());
    for (const LineChartPoint& p : points)
        out.append(QVariantMap{{"id", p.id}, {"x", p.x}, {"y", p.y}, {"breaksBefore", p.breaksBefore}});
    return out;
}

} // namespace

GrowthCardModel::GrowthCardModel(QObject* parent)
    : GrowthCardModel(&ChromeSources::index(), &HistoryStore::shared(), parent)
{
}

GrowthCardModel::GrowthCardModel(StorageIndex* index, HistoryStore* history, QObject* parent)
    : LineChartTexts(parent), m_index(index), m_history(history), m_mailbox(std::make_shared<Mailbox>(this))
{
    // Either source may be null: without an index the volume stays empty, without a history the
    // curve does, and warm() returns at once.
    if (m_index) {
        connect(m_index, &StorageIndex::selectedVolumeChanged, this, &GrowthCardModel::refresh);
        connect(m_index, &StorageIndex::volumesChanged, this, &GrowthCardModel::refresh);
        connect(m_index, &StorageIndex::derivedChanged, this, &GrowthCardModel::refresh);
    }
    if (m_history)
        connect(m_history, &HistoryStore::revisionChanged, this, &GrowthCardModel::refresh);
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &GrowthCardModel::refresh);
    refresh();
}

GrowthCardModel::~GrowthCardModel()
{
    // The flag makes a layout job that has not begun give up. One already at work may outlive the
    // model: it holds copies of the points and windows and the shared flag, but not this.
    if (m_cancel)
        m_cancel->store(true);
    m_mailbox->close();
}

void GrowthCardModel::setRange(int days)
{
    // A number of days that is no known range falls back to the month, so 45 selects 30.
    const DashRange range = dashRangeFromDays(days).value_or(DashRange::month);
    if (range == m_range)
        return;
    m_range = range;
    // Sent before refresh(), so whoever handles it still reads the old range's curve; curveChanged
    // follows if the new one differs.
    Q_EMIT rangeChanged();
    refresh();
}

QVariant GrowthCardModel::scrubDay() const { return m_scrub ? QVariant(*m_scrub) : QVariant(); }

void GrowthCardModel::setScrubDay(const QVariant& day)
{
    bool ok = false;
    const qint64 value = day.toLongLong(&ok);
    // Undefined, null and text that is no number end the scrub. They become an empty optional
    // rather than 0, which remains usable as a day number.
    const std::optional<qint64> scrub = day.isValid() && !day.isNull() && ok ? std::optional(value) : std::nullopt;
    if (scrub == m_scrub) // the same day again redraws nothing
        return;
    // Taken before m_scrub changes, to compare with the headline after it. Two days that give the
    // same headline then signal the scrub but not the headline.
    const GrowthHeadline before = GrowthCardText::headline(m_curve, m_scrub, m_range);
    m_scrub = scrub;
    Q_EMIT scrubChanged();
    if (GrowthCardText::headline(m_curve, m_scrub, m_range) != before)
        Q_EMIT headlineChanged();
}

void GrowthCardModel::refresh()
{
    // The new state is gathered in locals, compared with the old, stored as a whole and signalled
    // last, so a slot that reads several getters does not meet a mix of old and new.
    std::optional<VolumeIdentity> volume;
    std::optional<IndexReadiness::Unsettled> unsettled;
    if (m_index) {
        volume = m_index->selectedVolume();
        if (const auto& dashboard = m_index->derived().dashboard)
            unsettled = dashboard->unsettled;
    }
    // The startup volume has the empty key, and so does the case of no selected volume; another
    // volume goes by its id.
    const QString key = volume && !volume->isBoot ? volume->id : QString();
    StorageCurve curve;
    if (m_history)
        curve = m_history->curve(qint64(m_range), key, growthCardModelToday());
    if (key != m_volumeKey)
        m_scrub.reset(); // another volume starts with nothing scrubbed
    // The volume and the unsettled state count as changes even when the curve is equal, because
    // subtitle(), smallLine() and message() are built from them. The comparison must come before
    // the move below, which empties the local curve.
    const bool changed = !(curve == m_curve) || volume != m_volume || unsettled != m_unsettled || key != m_volumeKey;
    m_curve = std::move(curve);
    m_volume = volume;
    m_unsettled = unsettled;
    m_volumeKey = key;
    m_phase = GrowthCardText::phase(m_curve);
    if (changed) {
        Q_EMIT curveChanged();
        Q_EMIT headlineChanged();
    }
    // Called even when nothing shown has changed: a new history revision can leave this range's
    // curve equal and still alter another range.
    warm();
}

void GrowthCardModel::warm()
{
    if (!m_history)
        return;
    const qint64 revision = m_history->revision();
    // One warm-up covers the four ranges, so a refresh caused by a new range or new size units
    // stops here. A new volume key or history revision passes.
    if (m_warmVolume == m_volumeKey && m_warmRevision == revision)
        return;
    // Noted before the work starts, so a refresh() that arrives while it is under way does not ask
    // for the same warm-up twice.
    m_warmVolume = m_volumeKey;
    m_warmRevision = revision;
    if (m_cancel)
        m_cancel->store(true);
    // A fresh flag for each run: the callbacks of an older run hold their own, which stays set.
    // Clearing one shared flag would bring a cancelled run back to life.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    const quint64 generation = ++m_generation;
    const QString key = m_volumeKey;
    m_history->prewarm(key, growthCardModelToday(), [this, guard = QPointer(this), cancel, generation, key] {
        // The guard must be tested first, since the callback may come after the model is gone and
        // m_generation is read through this. The history is tested too, as it can vanish on its
        // own.
        if (!guard || cancel->load() || generation != m_generation || !m_history)
            return;
        QList<std::optional<XWindow>> windows;
        QList<LineChartPoint> points;
        for (const DashRange range : kGrowthCardRanges) {
            const StorageCurve curve = m_history->curve(qint64(range), key, growthCardModelToday());
            // The points come from the week's curve alone, while each range adds its window. A
            // range without a window still adds an empty entry, so the list has four.
            if (range == DashRange::week)
                points = GrowthCardText::points(curve);
            windows.append(GrowthCardText::window(curve));
        }
        // Without points there is nothing to lay out, but the run still counts and signals;
        // whoever waits for prewarmed() would otherwise wait for ever.
        if (points.isEmpty()) {
            ++m_warmUps;
            Q_EMIT prewarmed();
            return;
        }
        // The first lambda works on copies and touches no member, so it can run on a worker. The
        // second uses a plain this, which is why the destructor has to close the mailbox. It tests
        // flag and generation again because a newer warm-up may have begun during the layout.
        Mailbox::runThenPost<bool>(workPool(), m_mailbox,
                                   [points, windows, cancel] {
                                       if (cancel->load())
                                           return false;
                                       LineLayout::prewarm(points, windows);
                                       return true;
                                   },
                                   [this, cancel, generation](bool done) {
                                       if (!done || cancel->load() || generation != m_generation)
                                           return; // a newer warm-up took over
                                       ++m_warmUps;
                                       Q_EMIT prewarmed();
                                   });
    });
}

QString GrowthCardModel::phase() const
{
    // These words are what QML compares against, so they are not translated. The switch has no
    // default, which lets the compiler point out a phase added later.
    switch (m_phase) {
    case GrowthPhase::ready:
        return QStringLiteral("ready");
    case GrowthPhase::single:
        return QStringLiteral("single");
    case GrowthPhase::outside:
        return QStringLiteral("outside");
    case GrowthPhase::insufficient:
        break;
    }
    return QStringLiteral("insufficient");
}

QString GrowthCardModel::subtitle() const { return GrowthCardText::disconnectedNote(m_curve, m_volume).value_or(QString()); }

QString GrowthCardModel::smallLine() const
{
    return GrowthCardText::smallTileLine(m_phase, m_unsettled).value_or(QString());
}

QString GrowthCardModel::message() const
{
    switch (m_phase) {
    case GrowthPhase::single:
        return GrowthCardText::singleNote(m_curve);
    case GrowthPhase::outside:
        return GrowthCardText::outsideMessage(m_curve);
    case GrowthPhase::insufficient:
        return GrowthCardText::insufficientMessage(m_unsettled);
    case GrowthPhase::ready:
        break;
    }
    return {};
}

QString GrowthCardModel::figureValue() const
{
    // first() needs a series that is not empty; this relies on the phase "single" standing for one
    // reading and on refresh() deriving the phase from this same curve.
    if (m_phase == GrowthPhase::single)
        return ByteFormat::string(m_curve.series.first().volumeUsed);
    // With no curve to draw, the newest reading known is shown, if there is one. In the ready
    // phase the text stays empty.
    if (m_phase != GrowthPhase::ready && m_curve.latest)
        return ByteFormat::string(m_curve.latest->volumeUsed);
    return {};
}

QString GrowthCardModel::figureCaption() const
{
    if (m_phase == GrowthPhase::single)
        return growthCardModelText("recorded %1").arg(dayStamp(DayIndex::date(m_curve.series.first().dayIndex)));
    return growthCardModelText("Used");
}

QVariantList GrowthCardModel::points() const { return growthCardModelPoints(GrowthCardText::points(m_curve)); }

QVariant GrowthCardModel::window() const
{
    const auto w = GrowthCardText::window(m_curve);
    // Undefined rather than an empty list when there is no window, so QML can tell "none" from a
    // range.
    return w ? QVariant(QVariantList{w->lower, w->upper}) : QVariant();
}

QVariant GrowthCardModel::reference() const
{
    const auto r = GrowthCardText::reference(m_curve);
    return r ? QVariant(*r) : QVariant();
}

QVariantList GrowthCardModel::sparkValues() const
{
    QVariantList out;
    const QList<LineChartPoint> pts = GrowthCardText::points(m_curve);
    if (pts.size() < 2)
        return out;
    // Takes as many points from the end as the series has readings, but at least two, the fewest
    // that make a line. With 10 points and 7 readings it starts at index 3; with 5 points and 1
    // reading it gives the last 2. The inner max covers a series longer than the points, where the
    // signed difference goes below 0.
    const qsizetype shown = std::max<qsizetype>(2, m_curve.series.size());
    for (qsizetype i = std::max<qsizetype>(0, pts.size() - shown); i < pts.size(); ++i)
        out.append(pts[i].y);
    return out;
}

QVariantMap GrowthCardModel::footer() const
{
    // An empty map stands for "no growth figure", as in headline(); QML then reads each key as
    // undefined.
    if (!m_curve.growth)
        return {};
    const GrowthFooter f = GrowthCardText::footer(m_curve);
    QVariantList sources;
    for (const GrowthSourceChip& chip : f.sources)
        sources.append(QVariantMap{{"kind", chip.kind.rawValue()}, {"label", chip.label}, {"bytesText", chip.bytesText},
                                   {"filesText", chip.filesText}, {"help", chip.help}, {"share", chip.share},
                                   {"growing", chip.growing}, {"symbol", KindStyle::symbol(chip.kind)},
                                   {"hex", int(KindStyle::hex(chip.kind))}});
    return {{"baseline", f.baseline}, {"sources", sources}, {"insightText", f.insightText},
            {"insightDetail", f.insightDetail}, {"projection", f.projection}, {"outliers", f.outliers},
            {"outliersHelp", f.outliersHelp}};
}

QVariantMap GrowthCardModel::headline() const
{
    if (!m_curve.growth)
        return {};
    const GrowthHeadline h = GrowthCardText::headline(m_curve, m_scrub, m_range);
    // The delta goes out as a double, the number type of JavaScript, which holds whole numbers
    // exactly up to 2^53. A missing percent becomes undefined, so it is not taken for 0.
    return {{"usedText", h.usedText}, {"delta", double(h.delta)},
            {"percent", h.percent ? QVariant(*h.percent) : QVariant()}, {"detail", h.detail}, {"scrubbed", h.scrubbed}};
}

QVariantList GrowthCardModel::axisTicks(double width, double low, double high) const
{
    QVariantList out;
    for (const AxisTick& t : ZoomAxis::ticks(width, low, high))
        out.append(QVariantMap{{"day", t.day}, {"x", t.x}, {"text", t.text}, {"opacity", t.opacity}, {"priority", t.priority}});
    return out;
}

QVariantList GrowthCardModel::axisStrip(double width, double low, double high) const
{
    QVariantList out;
    for (const AxisSegment& s : ZoomAxis::strip(width, low, high))
        out.append(QVariantMap{{"x", s.x}, {"width", s.width}, {"last", s.last}});
    return out;
}

bool GrowthCardModel::axisFades(double shownLow, double shownHigh, double newLow, double newHigh) const
{
    // The animation setting is read at the moment of the call, so a change of it counts from the
    // next move of the axis.
    return ZoomAxis::fades(shownLow, shownHigh, newLow, newHigh, AppSettings::shared().animationsEnabled());
}

ChartTooltipContent GrowthCardModel::tooltip(const LineChartPoint& point, const std::optional<LineChartPoint>& previous) const
{
    return GrowthCardText::tooltip(m_curve, point, previous);
}

std::optional<QString> GrowthCardModel::gapDetail(const LineChartPoint& earlier, const LineChartPoint& later) const
{
    return GrowthCardText::gapDetail(earlier, later);
}

} // namespace qm

#include "moc_GrowthCardModel.cpp"
