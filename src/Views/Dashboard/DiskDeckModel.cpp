#include "DiskDeckModel.h"

#include "Core/Dashboard/DashboardSnapshot.h"
#include "Core/DashboardGrid/DashboardActions.h"
#include "Core/DiskCards/CapacityReadings.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/ChartFormat.h"
#include "Core/Format/DateStamps.h"
#include "Core/IndexService/StorageIndex.h"
#include "Core/Settings/AppSettings.h"
#include "Theme/KindStyle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace qm {

namespace {

QString diskDeckModelText(const char* text)
{
    return QCoreApplication::translate("DiskDeckModel", text);
}

QString diskDeckModelHex(quint32 rgb)
{
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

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
    connect(&AppSettings::shared(), &AppSettings::sizeUnitsChanged, this, &DiskDeckModel::follow);
    connect(m_readings, &CapacityReadings::changed, this, &DiskDeckModel::follow);
    follow();
}

DiskDeckModel::~DiskDeckModel() = default;

void DiskDeckModel::follow()
{
    const DiskDeckInput in = input();
    m_readings->setDisks(DiskDeck::otherDisks(in));
    QStringList keys;
    for (const DiskCard& card : DiskDeck::cards(in))
        keys.append(card.key());
    const bool newKeys = keys != m_keys;
    m_keys = keys;
    Q_EMIT changed();
    if (newKeys)
        Q_EMIT cardKeysChanged();
    Q_EMIT recentChanged();
}

DiskDeckInput DiskDeckModel::input() const
{
    const StorageIndex& index = StorageIndex::shared();
    DiskDeckInput in;
    in.volumes = index.volumes();
    in.selected = index.selectedVolume();
    in.selectedInfo = index.selectedInfo();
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
        const int rank = DiskDeck::rank(deck, card);
        QVariantList segments;
        for (const DiskMeterPart& part : DiskDeck::meterSegments(in, card))
            segments.append(QVariantMap{{"hex", diskDeckModelHex(KindStyle::hex(FileKind::fromRawValue(part.kind).value_or(FileKind::other)))},
                                        {"fraction", part.fraction}, {"label", FileKind::fromRawValue(part.kind).value_or(FileKind::other).label()},
                                        {"bytes", double(part.bytes)}});
        const bool other = card.kind == DiskCard::Kind::other;
        const auto volume = other ? DiskDeck::volume(in, card.id) : std::optional<VolumeIdentity>(in.selected);
        const bool reading = DiskDeck::hasReading(in, card);
        QString caption = diskDeckModelText("Used");
        QString pill = reading ? ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of disk") : QString();
        QString footer;
        qint64 total = other ? in.capacities.value(card.id).total : in.selectedInfo.total;
        qint64 free = other ? in.capacities.value(card.id).free : in.selectedInfo.free;
        if (card.kind == DiskCard::Kind::indexed) {
            caption = diskDeckModelText("Indexed");
            pill = ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of used");
            footer = diskDeckModelText("%1 files").arg(QLocale().toString(StorageIndex::shared().snapshot().totals(in.selected.id).files()));
        } else if (card.kind == DiskCard::Kind::system) {
            caption = diskDeckModelText("Unindexed");
            pill = ChartFormat::wholePercent(DiskDeck::share(in, card)) + diskDeckModelText(" of used");
        }
        if (footer.isEmpty())
            footer = diskDeckModelText("%1 free").arg(ByteFormat::string(std::max<qint64>(free, 0)));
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

double DiskDeckModel::usedShare() const
{
    return std::clamp(DiskDeck::share(input(), {}), 0.02, 0.98);
}

QString DiskDeckModel::usedText() const
{
    const DiskDeckInput in = input();
    return diskDeckModelText("%1 used of %2").arg(ByteFormat::string(DiskDeck::used(in)), ByteFormat::string(in.selectedInfo.total));
}

void DiskDeckModel::setShowsOthers(bool on)
{
    if (on == m_showsOthers)
        return;
    m_showsOthers = on;
    follow();
}

void DiskDeckModel::setDays(int days)
{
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

void DiskDeckModel::setRoom(double room)
{
    if (room != m_room) {
        m_room = room;
        Q_EMIT recentChanged();
    }
}

QVariantList DiskDeckModel::chips() const
{
    const bool counts = DiskDeck::front(input()).kind != DiskCard::Kind::system;
    QVariantList out;
    const std::pair<int, const char*> windows[] = {{1, "Today"}, {7, "7 days"}, {30, "30 days"}};
    for (const auto& [days, label] : windows)
        out.append(QVariantMap{{"days", days}, {"label", diskDeckModelText(label)}, {"selected", days == m_days},
                               {"count", counts ? QLocale().toString(StorageIndex::shared().modified(days).count)
                                                : QStringLiteral("\u2013")}});
    return out;
}

QVariantList DiskDeckModel::recentRows() const
{
    const QList<RecentGroup> groups = diskDeckModelGroups(m_days);
    const RecentFit fit = DiskDeck::recent(m_room, int(groups.size()), m_showsAll);
    QVariantList out;
    for (int i = 0; i < std::min<int>(fit.limit, int(groups.size())); ++i) {
        const RecentGroup& g = groups[i];
        const QString title = g.count == 1 ? g.representative.path.section(QLatin1Char('/'), -1)
                              : g.isFloor  ? diskDeckModelText("%1+ files in %2").arg(QLocale().toString(g.count), g.folderLabel)
                                           : diskDeckModelText("%1 files in %2").arg(QLocale().toString(g.count), g.folderLabel);
        const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(g.newest) + 978307200);
        out.append(QVariantMap{{"title", title},
                               {"detail", ByteFormat::string(g.bytes) + QStringLiteral(" · ") + shortStamp(when)},
                               {"symbol", KindStyle::symbol(g.kind)},
                               {"lit", i == 0}});
    }
    return out;
}

QString DiskDeckModel::recentNote() const
{
    if (DiskDeck::front(input()).kind == DiskCard::Kind::system)
        return diskDeckModelText("System data and other unindexed files are not tracked file by file.");
    if (!StorageIndex::shared().derived().isBuilt)
        return diskDeckModelText("Not indexed yet");
    if (diskDeckModelGroups(m_days).isEmpty())
        return diskDeckModelText("Nothing here yet \u2014 changes show up as you work.");
    return {};
}

bool DiskDeckModel::offersMore() const
{
    return DiskDeck::recent(m_room, int(diskDeckModelGroups(m_days).size()), m_showsAll).offersToggle;
}

void DiskDeckModel::bringToFront(const QString& key)
{
    const DiskDeck::Click click = DiskDeck::bringToFront(input(), DiskCard::fromKey(key));
    m_order = click.order;
    if (click.select)
        StorageIndex::shared().select(*click.select);
    follow();
}

void DiskDeckModel::openRecent(int row)
{
    const QList<RecentGroup> groups = diskDeckModelGroups(m_days);
    if (row < 0 || row >= groups.size())
        return;
    const RecentGroup& g = groups[row];
    if (g.count == 1)
        DashboardActions::shared().reveal(g.representative.path);
    else
        DashboardActions::shared().open(g.folder);
}

} // namespace qm
