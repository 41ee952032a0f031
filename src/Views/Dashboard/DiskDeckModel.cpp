/*
 * Feeds a stack of disk cards, and the list of recently changed files beside it, to QML as plain
 * maps and ready-made texts. No card data is cached: the getters build a fresh DiskDeckInput from
 * the storage index, the capacity readings and the local view state, and DiskDeck decides order,
 * shares and layout from it. Changes in the index, readings or size units run through follow,
 * which stores the few values needed to tell what changed and then emits the signals. The setters
 * for window, room and expansion skip follow and just announce the recent list again.
 */
#include "DiskDeckModel.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/Charts/DashboardTheme.h"
#include "Core/DiskCards/CapacityReadings.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Format/DateStamps.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AccentColors.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/Theme.h"
#include "Theme/KindStyle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace qm {

namespace {

// No count is passed to translate, so a "%n" stays in the returned text for countText to deal
// with.
QString diskDeckModelText(const char* text)
{
    return QCoreApplication::translate("DiskDeckModel", text);
}

// Zero-filled to six digits, so 0x00FF7F gives "#00ff7f"; without the fill the leading zeros would
// drop out and the colour string would be too short.
QString diskDeckModelHex(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// Gives an empty list both when no dashboard has been derived yet and when it holds no groups for
// this window, so callers need no null check.
QList<RecentGroup> diskDeckModelGroups(int days)
{
    const auto& dashboard = StorageIndex::shared().derived().dashboard;
    return dashboard ? dashboard->recentGroups.value(days) : QList<RecentGroup>();
}

} // namespace

DiskDeckModel::DiskDeckModel(QObject* parent)
    : QObject(parent)
    , m_readings(&CapacityReadings::shared())
{
    StorageIndex& index = StorageIndex::shared();
    for (auto signal : {&StorageIndex::volumesChanged, &StorageIndex::selectedVolumeChanged,
                        &StorageIndex::snapshotChanged, &StorageIndex::derivedChanged})
        connect(&index, signal, this, &DiskDeckModel::follow);
    // The texts carry formatted sizes, so a change of unit has to make QML read them again
    // although no byte count changed.
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &DiskDeckModel::follow);
    // follow itself calls setDisks on these readings, so a change they report synchronously from
    // there would enter follow a second time.
    connect(m_readings, &CapacityReadings::changed, this, &DiskDeckModel::follow);
    // The accent affects the title ink alone here, so the cards are not rebuilt for it.
    connect(&Theme::shared(), &Theme::accentChanged, this, &DiskDeckModel::inkChanged);
    // Fills m_otherDisks and m_keys before the first read; layout uses m_otherDisks directly.
    follow();
}

DiskDeckModel::~DiskDeckModel() = default;

QColor DiskDeckModel::titleInk() const
{
    // The wash's top-leading colour, as the hero plate paints it: the ambience ramp's fifth stop.
    const AccentPalette& palette = Theme::shared().palette();
    // A ramp with fewer than five stops falls back to the accent colour, which keeps index 4
    // within bounds.
    const QColor wash = palette.ambienceRamp.size() >= 5 ? palette.ambienceRamp[4] : palette.color;
    // The mask drops the alpha byte that QRgb keeps on top: 0xFF336699 becomes 0x336699, a plain
    // RGB value like the other argument.
    return AccentColors::toColor(DiskDeck::titleInk(DashboardTheme::plateTopHex(palette.hex), wash.rgb() & 0xFFFFFFu));
}

// Stores the new state first and emits afterwards, so a handler that reads back during a signal
// already sees the new layout flag and keys.
void DiskDeckModel::follow()
{
    const DiskDeckInput in = input();
    const QList<VolumeIdentity> others = DiskDeck::otherDisks(in);
    m_readings->setDisks(others);
    const bool otherDisks = !others.isEmpty();
    // Only the step between no other disks and some counts as a layout change; going from one
    // other disk to two leaves this false.
    const bool newLayout = otherDisks != m_otherDisks;
    m_otherDisks = otherDisks;
    QStringList keys;
    // The keys come from `cards`, not from the ranked deck, so cardKeysChanged stands for a change
    // in that list and not for a new front card as such.
    for (const DiskCard& card : DiskDeck::cards(in))
        keys.append(card.key());
    const bool newKeys = keys != m_keys;
    m_keys = keys;
    // Sent on every call without comparing, since figures may differ while the keys stay the same.
    Q_EMIT changed();
    if (newKeys)
        Q_EMIT cardKeysChanged();
    Q_EMIT recentChanged();
    if (newLayout)
        Q_EMIT layoutChanged();
}

// Collects what DiskDeck needs in one value, so the results computed from one input agree with
// each other. It is built anew on each call; hold on to one copy when several figures must match.
DiskDeckInput DiskDeckModel::input() const
{
    const StorageIndex& index = StorageIndex::shared();
    DiskDeckInput in;
    in.volumes = index.volumes();
    in.selected = index.selectedVolume();
    in.selectedInfo = index.selectedInfo();
    // The indexed bytes and the categories come from the same totals, so the segments and the sum
    // describe the same snapshot.
    const RootTotals totals = index.snapshot().totals(in.selected.id);
    in.indexed = totals.bytes();
    in.categories = StorageIndex::categories(totals);
    in.capacities = m_readings->readings();
    in.showsOthers = m_showsOthers;
    in.order = m_order;
    return in;
}

QVariantList DiskDeckModel::cards() const
{
    const DiskDeckInput in = input();
    const QList<DiskCard> deck = DiskDeck::deck(in);
    const int n = int(deck.size());
    QVariantList out;
    // In the order of `cards`, so each card keeps its delegate when the order changes.
    for (const DiskCard& card : DiskDeck::cards(in)) {
        // The position in the ranked deck, which differs from the loop's position once a card has
        // been brought forward.
        const int rank = DiskDeck::rank(deck, card);
        QVariantList segments;
        // A kind value that is not recognised takes both the colour and the label of `other`, so
        // its bytes still appear in the meter.
        for (const DiskMeterPart& part : DiskDeck::meterSegments(in, card))
            segments.append(QVariantMap{{"hex", diskDeckModelHex(KindStyle::hex(FileKind::fromRawValue(part.kind).value_or(FileKind::other)))},
                                        {"fraction", part.fraction}, {"label", FileKind::fromRawValue(part.kind).value_or(FileKind::other).label()},
                                        {"bytes", double(part.bytes)}});
        const bool other = card.kind == DiskCard::Kind::other;
        // Another disk is looked up by id and may not be found; the volume is then empty and the
        // card gets no tag.
        const auto volume = other ? DiskDeck::volume(in, card.id) : std::optional<VolumeIdentity>(in.selected);
        const bool reading = DiskDeck::hasReading(in, card);
        QString caption = diskDeckModelText("Used");
        // Without a reading the pill stays empty rather than showing a percentage of an unknown
        // size. The indexed and system cards replace it below with a share of the used space.
        QString pill = reading ? ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of disk") : QString();
        QString footer;
        qint64 total = other ? in.capacities.value(card.id).total : in.selectedInfo.total;
        qint64 free = other ? in.capacities.value(card.id).free : in.selectedInfo.free;
        if (card.kind == DiskCard::Kind::indexed) {
            caption = diskDeckModelText("Indexed");
            pill = ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of used");
            // Setting the footer here makes the isEmpty checks below pass the indexed card by, so
            // it keeps its file count.
            footer = countText(StorageIndex::shared().snapshot().totals(in.selected.id).files(), diskDeckModelText("%n file"),
                               diskDeckModelText("%n files"));
        } else if (card.kind == DiskCard::Kind::system) {
            caption = diskDeckModelText("Unindexed");
            pill = ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of used");
        }
        // The blocks kept for root are neither used nor free: the disk card names them beside the
        // free space (its three parts make the total), the unindexed card says it leaves them out.
        const qint64 reserved = other ? 0 : DiskDeck::figures(in).reserved;
        // The system case must be tested first, or the next branch would take it as well. With 40
        // GB free and 5 GB reserved, the system card names the 5 GB as not counted and the disk
        // card names both amounts; with nothing reserved both fall through to the free space
        // alone.
        if (footer.isEmpty() && reserved > 0 && card.kind == DiskCard::Kind::system)
            footer = diskDeckModelText("%1 reserved, not counted").arg(ByteFormat::string(reserved));
        else if (footer.isEmpty() && reserved > 0)
            footer = diskDeckModelText("%1 free \u00B7 %2 reserved")
                         .arg(ByteFormat::string(std::max<qint64>(free, 0)), ByteFormat::string(reserved));
        // Also the footer of other disks, whose reserved is set to 0 above. A negative free value
        // is shown as zero.
        if (footer.isEmpty())
            footer = diskDeckModelText("%1 free").arg(ByteFormat::string(std::max<qint64>(free, 0)));
        // Rank drives the stacking: with three cards, rank 0 gets z 3 and no inset, while rank 2
        // gets z 1 and twice the inset, so the front card is painted over the others.
        out.append(QVariantMap{
            {"key", card.key()},
            {"title", DiskDeck::title(in, card)},
            {"figure", DiskDeck::figure(in, card)},
            {"symbol", DiskDeck::symbol(in, card)},
            {"caption", caption},
            {"pill", pill},
            {"footer", footer},
            {"totalText", ByteFormat::string(total)},
            {"fraction", DiskDeck::meterFraction(in, card)},
            {"total", double(total)},
            {"segments", segments},
            {"tag", !volume || card.kind == DiskCard::Kind::indexed || card.kind == DiskCard::Kind::system ? QString()
                    : volume->isBoot ? diskDeckModelText("MAIN DISK") : diskDeckModelText("EXTERNAL")},
            {"computed", card.kind == DiskCard::Kind::system},
            {"stale", other && m_readings->isStale(card.id)},
            {"rank", rank},
            {"top", DiskDeck::top(rank, n)},
            {"inset", DiskDeck::inset * rank},
            {"z", n - rank},
        });
    }
    return out;
}

double DiskDeckModel::stackHeight() const { return DiskDeck::stackHeight(int(DiskDeck::deck(input()).size())); }
QString DiskDeckModel::frontKey() const { return DiskDeck::front(input()).key(); }
bool DiskDeckModel::offersToggle() const { return !DiskDeck::otherExternals(input()).isEmpty(); }
QString DiskDeckModel::diskTitle() const { return DiskDeck::title(input(), {}); }

QString DiskDeckModel::totalText() const
{
    return diskDeckModelText("%1 total").arg(ByteFormat::string(StorageIndex::shared().selectedInfo().total));
}

// Held between 0.02 and 0.98, so a share of 0.005 comes out as 0.02 and a full disk as 0.98. It
// suits drawing, not text; the exact amounts come from usedText and its split forms.
double DiskDeckModel::usedShare() const
{
    return std::clamp(DiskDeck::share(input(), {}), 0.02, 0.98);
}

QString DiskDeckModel::usedText() const
{
    const DiskDeckInput in = input();
    return diskDeckModelText("%1 used of %2").arg(ByteFormat::string(DiskDeck::used(in)), ByteFormat::string(in.selectedInfo.total));
}

QString DiskDeckModel::usedBytesText() const
{
    return ByteFormat::string(DiskDeck::used(input()));
}

QString DiskDeckModel::usedOfText() const
{
    return diskDeckModelText("used of %1").arg(ByteFormat::string(StorageIndex::shared().selectedInfo().total));
}

// QSizeF compares with a tolerance, so rounding noise from the scene does not trigger another
// layout pass.
void DiskDeckModel::setTileSize(QSizeF size)
{
    if (size != m_tileSize) {
        m_tileSize = size;
        Q_EMIT layoutChanged();
    }
}

// Depends on the tile size and on whether other disks exist; setTileSize and follow emit
// layoutChanged when either changes.
QVariantMap DiskDeckModel::layout() const
{
    const HeroLayout plan = DiskDeck::heroLayout(m_tileSize, m_otherDisks);
    return {{"variant", rawValue(plan.variant)}, {"fullDeck", plan.fullDeck}, {"actions", plan.actions},
            {"spacing", plan.spacing}, {"columnWidth", plan.columnWidth},
            {"cardHeight", DiskDeck::cardHeight}};
}

// Goes through follow because the flag is part of the input and may alter the cards, not just
// their look.
void DiskDeckModel::setShowsOthers(bool on)
{
    if (on == m_showsOthers)
        return;
    m_showsOthers = on;
    follow();
}

void DiskDeckModel::setDays(int days)
{
    // Accepts the three windows that chips offers; a value such as 14 is ignored without a signal
    // and the current window stays.
    if (days == m_days || (days != 1 && days != 7 && days != 30))
        return;
    m_days = days;
    Q_EMIT recentChanged();
}

void DiskDeckModel::setShowsAll(bool on)
{
    if (on != m_showsAll) {
        m_showsAll = on;
        Q_EMIT recentChanged();
    }
}

// The room decides how many rows fit, so a new height announces the whole recent list again.
void DiskDeckModel::setRoom(double room)
{
    if (room != m_room) {
        m_room = room;
        Q_EMIT recentChanged();
    }
}

QVariantList DiskDeckModel::chips() const
{
    QVariantList out;
    const std::pair<int, const char*> windows[] = {{1, "Today"}, {7, "7 days"}, {30, "30 days"}};
    for (const auto& [days, label] : windows) {
        // A dash means the figures are unknown for the front card, which differs from a known
        // count of 0.
        const std::optional<CategoryStat> f = figures(days);
        out.append(QVariantMap{{"days", days}, {"label", diskDeckModelText(label)}, {"selected", days == m_days},
                               {"count", f ? QLocale().toString(f->count) : QStringLiteral("\u2013")}});
    }
    return out;
}

QVariantList DiskDeckModel::recentRows() const
{
    // The system card has no file-by-file record; recentNote supplies the explanation shown for
    // this case.
    if (DiskDeck::front(input()).kind == DiskCard::Kind::system)
        return {};
    const QList<RecentGroup> groups = diskDeckModelGroups(m_days);
    const RecentFit fit = DiskDeck::recent(m_room, int(groups.size()), m_showsAll);
    // The sum turns the instant into Unix seconds as fromSecsSinceEpoch expects: an instant of 0
    // falls on 1 January 2001, 00:00 UTC.
    const auto stamp = [](Instant at) { return shortStamp(QDateTime::fromSecsSinceEpoch(qint64(at) + 978307200)); };
    QVariantList out;
    // The limit may exceed the number of groups, hence the minimum. Rows keep the index of their
    // group, which openRecent relies on to find the pressed one.
    for (int i = 0; i < std::min<int>(fit.limit, int(groups.size())); ++i) {
        const RecentGroup& g = groups[i];
        // A group of one is presented as the file itself, with its own kind, size and path; larger
        // groups show the group's kind and sum and their folder.
        const bool single = g.count == 1;
        const FileKind kind = single ? FileKind::fromRawValue(g.representative.kind).value_or(FileKind::other) : g.kind;
        out.append(QVariantMap{{"title", RecentTexts::title(g)},
                               {"detail", RecentTexts::detail(g, stamp)},
                               {"value", ByteFormat::string(single ? g.representative.bytes : g.bytes)},
                               {"help", single ? g.representative.path : g.folder},
                               {"symbol", KindStyle::symbol(kind)},
                               {"lit", i == 0}});
    }
    return out;
}

// Empty unless the front card is the selected disk or its indexed part, so callers can tell "not
// known" from a count of zero.
std::optional<CategoryStat> DiskDeckModel::figures(int days) const
{
    const DiskCard::Kind front = DiskDeck::front(input()).kind;
    if (front != DiskCard::Kind::disk && front != DiskCard::Kind::indexed)
        return std::nullopt;
    return StorageIndex::shared().modified(days);
}

QString DiskDeckModel::recentNote() const
{
    if (DiskDeck::front(input()).kind == DiskCard::Kind::system)
        return diskDeckModelText("System data and other unindexed files are not tracked file by file.");
    return {};
}

QString DiskDeckModel::recentSummary() const
{
    const std::optional<CategoryStat> f = figures(m_days);
    return f ? RecentTexts::summary(m_days, f->count, ByteFormat::string(f->bytes)) : QString();
}

QString DiskDeckModel::emptyNote() const
{
    const DiskDeckInput in = input();
    const StorageIndex& index = StorageIndex::shared();
    const auto& dashboard = index.derived().dashboard;
    // Taken from the month range whatever window is selected, and 0 while there is no dashboard or
    // no such range.
    const qint64 touched = dashboard && dashboard->activity.contains(DashRange::month) ? dashboard->activity.value(DashRange::month).filesTouched : 0;
    return RecentTexts::emptyNote(m_days, DiskDeck::title(in, {DiskCard::Kind::disk}), in.selected.isBoot,
                                  index.snapshot().totals(in.selected.id).files(), touched);
}

bool DiskDeckModel::showsEmptyNote() const
{
    if (DiskDeck::front(input()).kind == DiskCard::Kind::system || !diskDeckModelGroups(m_days).isEmpty())
        return false;
    const std::optional<CategoryStat> f = figures(m_days);
    // Needs room for at least one row. If files were counted but no groups exist, say a count of
    // 3, the note stays hidden because it would contradict that count.
    return DiskDeck::recent(m_room, 0, m_showsAll).rows >= 1 && (!f || f->count == 0);
}

QString DiskDeckModel::footnote() const
{
    const int groups = int(diskDeckModelGroups(m_days).size());
    if (groups == 0 || DiskDeck::front(input()).kind == DiskCard::Kind::system || !DiskDeck::recent(m_room, groups, m_showsAll).footnote)
        return {};
    const auto& dashboard = StorageIndex::shared().derived().dashboard;
    return RecentTexts::footnote(dashboard ? dashboard->recent.size() : 0);
}

bool DiskDeckModel::offersMore() const
{
    // Uses the same room, group count and expansion state as recentRows, so the toggle and the
    // visible rows follow from one fit.
    return DiskDeck::recent(m_room, int(diskDeckModelGroups(m_days).size()), m_showsAll).offersToggle;
}

void DiskDeckModel::bringToFront(const QString& key)
{
    const DiskDeck::Click click = DiskDeck::bringToFront(input(), DiskCard::fromKey(key));
    // Stored before select, because a selection change can run follow at once and its input must
    // already hold the new order.
    m_order = click.order;
    if (click.select)
        StorageIndex::shared().select(*click.select);
    // Needed for clicks that only reorder the deck, where no index signal would refresh the cards.
    follow();
}

void DiskDeckModel::openRecent(int row)
{
    const QList<RecentGroup> groups = diskDeckModelGroups(m_days);
    // The groups are read afresh, so the list may have become shorter since the row was drawn; an
    // index outside it does nothing.
    if (row < 0 || row >= groups.size())
        return;
    const RecentGroup& g = groups[row];
    if (g.count == 1)
        DashboardActions::shared().reveal(g.representative.path);
    else
        DashboardActions::shared().open(g.folder);
}

} // namespace qm

#include "moc_DiskDeckModel.cpp"
