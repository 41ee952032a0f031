/*
 * Decides which cards the disk stack holds, where each one stands and what it shows, from a
 * DiskDeckInput handed in on each call; nothing is kept between calls. cards() lists the cards
 * that exist, deck() arranges them by the input's order, and rank(), top() and stackHeight() turn
 * that into positions. bringToFront() answers a click with an order that deck() can read again.
 * The selected disk's used and unindexed bytes come from figures(), so titles, shares and meters
 * rest on the same numbers. The remaining functions size the recent list and the hero tile and
 * word the recent list's texts.
 */
#include "Core/DiskCards/DiskDeck.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Settings/AccentColors.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace qm {

namespace {

QString DiskDeckText(const char* text)
{
    return QCoreApplication::translate("DiskDeck", text);
}

// A share that stays within 0...1 even when the two figures disagree: an indexed size above the
// used size reads as 1, a negative part or an unknown whole as 0.
double diskDeckRatio(qint64 part, qint64 whole)
{
    if (whole < 1)
        return 0;
    return std::clamp(double(std::max<qint64>(part, 0)) / double(whole), 0.0, 1.0);
}

} // namespace

QString DiskCard::key() const
{
    switch (kind) {
    case Kind::disk: return QStringLiteral("disk");
    case Kind::indexed: return QStringLiteral("indexed");
    case Kind::system: return QStringLiteral("system");
    // The prefix keeps a volume id from being mistaken for one of the fixed keys; fromKey() cuts
    // the same six characters off again.
    case Kind::other: return QStringLiteral("other:") + id;
    }
    return QStringLiteral("disk");
}

DiskCard DiskCard::fromKey(const QString& key)
{
    if (key == QLatin1String("indexed"))
        return {Kind::indexed, {}};
    if (key == QLatin1String("system"))
        return {Kind::system, {}};
    if (key.startsWith(QLatin1String("other:")))
        return other(key.mid(6));
    // An unknown or empty key falls back to the disk card, which cards() lists in every deck.
    return {Kind::disk, {}};
}

// Gives nothing while the startup disk is the selected one, since the disk card already stands for
// it.
std::optional<VolumeIdentity> DiskDeck::startupCard(const DiskDeckInput& in)
{
    if (in.selected.isBoot)
        return std::nullopt;
    for (const VolumeIdentity& v : in.volumes)
        if (v.isBoot)
            return v;
    return std::nullopt;
}

QList<VolumeIdentity> DiskDeck::otherExternals(const DiskDeckInput& in)
{
    QList<VolumeIdentity> out;
    // Startup volumes are left out because otherDisks() adds the startup disk itself; without this
    // test it would appear twice.
    for (const VolumeIdentity& v : in.volumes)
        if (v.isMounted && !v.isBoot && v.id != in.selected.id)
            out.append(v);
    return out;
}

QList<VolumeIdentity> DiskDeck::otherDisks(const DiskDeckInput& in)
{
    QList<VolumeIdentity> out;
    if (auto startup = startupCard(in))
        out.append(*startup);
    // The setting covers only the external disks; the startup disk is added whatever it says.
    if (in.showsOthers)
        out.append(otherExternals(in));
    return out;
}

QList<DiskCard> DiskDeck::cards(const DiskDeckInput& in)
{
    QList<DiskCard> out{{DiskCard::Kind::disk, {}}, {DiskCard::Kind::indexed, {}}, {DiskCard::Kind::system, {}}};
    for (const VolumeIdentity& v : otherDisks(in))
        out.append(DiskCard::other(v.id));
    return out;
}

// Merges the wanted order with the cards that exist. Entries without a card and repeats are
// dropped, and cards the order does not name follow in their cards() order. With no other disks,
// the order system, a vanished volume, system gives system, disk, indexed.
QList<DiskCard> DiskDeck::deck(const DiskDeckInput& in)
{
    const QList<DiskCard> all = cards(in);
    QList<DiskCard> out;
    for (const DiskCard& c : in.order)
        if (all.contains(c) && !out.contains(c))
            out.append(c);
    for (const DiskCard& c : all)
        if (!out.contains(c))
            out.append(c);
    return out;
}

DiskCard DiskDeck::front(const DiskDeckInput& in)
{
    const QList<DiskCard> d = deck(in);
    return d.isEmpty() ? DiskCard{} : d.first();
}

std::optional<VolumeIdentity> DiskDeck::volume(const DiskDeckInput& in, const QString& id)
{
    for (const VolumeIdentity& v : in.volumes)
        if (v.id == id)
            return v;
    return std::nullopt;
}

int DiskDeck::rank(const QList<DiskCard>& deck, const DiskCard& card)
{
    // indexOf() gives -1 for a card that is not in the deck; it is then treated as the front card.
    return std::max<int>(int(deck.indexOf(card)), 0);
}

double DiskDeck::top(int rank, int count)
{
    // The front card, rank 0, stands lowest and each card behind it one step higher: of four
    // cards, rank 0 sits at 3 * step and rank 3 at 0.
    return std::max(count - rank - 1, 0) * step;
}

double DiskDeck::stackHeight(int count)
{
    return std::max(count - 1, 0) * step + cardHeight;
}

// A click on another disk returns its volume together with the default order, while a click on one
// of the selected disk's cards returns no volume and only a changed order.
DiskDeck::Click DiskDeck::bringToFront(const DiskDeckInput& in, const DiskCard& card)
{
    if (card.kind == DiskCard::Kind::other) {
        // An id that is no longer among the volumes falls through to the reordering below; deck()
        // later drops it from the order because cards() does not list it.
        if (auto v = volume(in, card.id))
            return {v, DiskDeckInput{}.order};
    }
    QList<DiskCard> current = deck(in);
    // The front card leaves the order exactly as it was, rather than replacing it with the full
    // list deck() built.
    if (!current.isEmpty() && current.first() == card)
        return {std::nullopt, in.order};
    current.removeAll(card);
    current.prepend(card);
    return {std::nullopt, current};
}

VolumeFigures DiskDeck::figures(const DiskDeckInput& in)
{
    return VolumeFigures::of(in.selectedInfo, in.indexed);
}

qint64 DiskDeck::used(const DiskDeckInput& in)
{
    return figures(in).used;
}

// The indexed and unindexed parts add up to used: the blocks kept for root are neither.
qint64 DiskDeck::unindexed(const DiskDeckInput& in)
{
    return figures(in).unindexed;
}

QString DiskDeck::title(const DiskDeckInput& in, const DiskCard& card)
{
    switch (card.kind) {
    case DiskCard::Kind::disk:
        return in.selectedInfo.name.isEmpty() ? in.selected.name : in.selectedInfo.name;
    case DiskCard::Kind::indexed: return DiskDeckText("Indexed by Quillmoor");
    case DiskCard::Kind::system:
        return in.selected.isBoot ? DiskDeckText("System & unindexed") : DiskDeckText("Unindexed");
    case DiskCard::Kind::other: {
        auto v = volume(in, card.id);
        return v ? v->name : QString();
    }
    }
    return {};
}

bool DiskDeck::hasReading(const DiskDeckInput& in, const DiskCard& card)
{
    if (card.kind == DiskCard::Kind::other)
        return in.capacities.contains(card.id);
    return in.selectedInfo.total >= 1;
}

qint64 DiskDeck::value(const DiskDeckInput& in, const DiskCard& card)
{
    switch (card.kind) {
    case DiskCard::Kind::disk: return used(in);
    case DiskCard::Kind::indexed: return in.indexed;
    case DiskCard::Kind::system: return unindexed(in);
    case DiskCard::Kind::other: {
        const auto it = in.capacities.constFind(card.id);
        // A disk without a reading counts as 0 here, so figure() checks for the reading first and
        // shows a dash instead of a zero size.
        return it == in.capacities.constEnd() ? 0 : it->capacity().used();
    }
    }
    return 0;
}

double DiskDeck::share(const DiskDeckInput& in, const DiskCard& card)
{
    switch (card.kind) {
    case DiskCard::Kind::disk: return figures(in).usedShare;
    // Indexed and unindexed are shares of the used bytes here, but of the whole disk in
    // meterFraction(). With 450 indexed, 600 used and a total of 1000, the share is 0.75 and the
    // meter stands at 0.45.
    case DiskCard::Kind::indexed: return diskDeckRatio(in.indexed, used(in));
    case DiskCard::Kind::system: return diskDeckRatio(unindexed(in), used(in));
    case DiskCard::Kind::other: {
        const auto it = in.capacities.constFind(card.id);
        return it == in.capacities.constEnd() ? 0 : it->capacity().usedShare();
    }
    }
    return 0;
}

QString DiskDeck::figure(const DiskDeckInput& in, const DiskCard& card)
{
    if (card.kind == DiskCard::Kind::other && !in.capacities.contains(card.id))
        return QStringLiteral("\u2013");
    return ByteFormat::string(value(in, card));
}

QString DiskDeck::symbol(const DiskDeckInput& in, const DiskCard& card)
{
    switch (card.kind) {
    case DiskCard::Kind::disk:
        return in.selected.isBoot ? QStringLiteral("internaldrive") : QStringLiteral("externaldrive");
    case DiskCard::Kind::indexed: return QStringLiteral("tray.full");
    case DiskCard::Kind::system: return QStringLiteral("gearshape");
    case DiskCard::Kind::other: {
        auto v = volume(in, card.id);
        return v && v->isBoot ? QStringLiteral("internaldrive") : QStringLiteral("externaldrive");
    }
    }
    return {};
}

double DiskDeck::meterFraction(const DiskDeckInput& in, const DiskCard& card)
{
    switch (card.kind) {
    case DiskCard::Kind::disk: return figures(in).usedShare;
    // Without a capacity reading the indexed part of an unknown whole is unknown: empty, not full.
    case DiskCard::Kind::indexed: return diskDeckRatio(in.indexed, in.selectedInfo.total);
    case DiskCard::Kind::system: return diskDeckRatio(unindexed(in), in.selectedInfo.total);
    case DiskCard::Kind::other: return share(in, card);
    }
    return 0;
}

QList<DiskMeterPart> DiskDeck::meterSegments(const DiskDeckInput& in, const DiskCard& card)
{
    if (card.kind != DiskCard::Kind::disk && card.kind != DiskCard::Kind::indexed)
        return {};
    // The same category is measured against a different whole on each card: 90 bytes fill 0.15 of
    // 600 used bytes but 0.2 of 450 indexed ones.
    const qint64 whole = card.kind == DiskCard::Kind::disk ? used(in) : in.indexed;
    QList<DiskMeterPart> out;
    for (const auto& [kind, stat] : in.categories) {
        // Takes the first six that pass the test below, in the order of in.categories; nothing is
        // sorted here, and skipped entries do not use up a place.
        if (out.size() == 6)
            break;
        if (kind == QLatin1String("folder") || stat.count < 1)
            continue;
        out.append({kind, double(stat.bytes) / double(std::max<qint64>(whole, 1)), stat.bytes});
    }
    return out;
}

RecentFit DiskDeck::recent(double room, int groups, bool showsAll)
{
    RecentFit fit;
    // 180 points are set aside and a row takes 58; the + 8 lets the last row go without its gap. A
    // room of 420 gives 248 / 58, so 4 rows. A room that is too small gives 0, not a negative
    // count.
    fit.rows = std::max(int((room - 180 + 8) / 58), 0);
    // Showing all raises the limit to at most 8 groups, but never below the rows that fit: with 4
    // rows and 10 groups it is 8, with 4 rows and 3 groups it stays 4.
    fit.limit = !showsAll ? fit.rows : std::max(fit.rows, std::min(groups, 8));
    fit.footnote = (room - 180) - fit.rows * 58 > 34;
    // While all are shown the toggle has to stay, or there would be no way back to the short list;
    // otherwise it appears only when groups up to the eighth are cut off.
    fit.offersToggle = fit.rows >= 1 && (showsAll || fit.rows < std::min(groups, 8));
    return fit;
}

HeroLayout DiskDeck::heroLayout(QSizeF tile, bool otherDisks)
{
    HeroLayout out;
    out.variant = resolveTileVariant(tile);
    // A height that is not known yet counts as unlimited, so the height tests below choose the
    // roomy form.
    const double h = tile.height() > 0 ? tile.height() : std::numeric_limits<double>::infinity();
    switch (out.variant) {
    case TileVariant::small:
        out.fullDeck = out.actions = false;
        out.spacing = 6;
        break;
    case TileVariant::wide:
        // Other disks force the full deck even in a low tile, since their cards exist only there
        // in the stack.
        out.fullDeck = h >= 380 || otherDisks;
        out.actions = h >= 300;
        // 36% of the width within 300...420: a tile 1000 wide gives 360.
        out.columnWidth = std::min(std::max(0.36 * tile.width(), 300.0), 420.0);
        break;
    default:
        out.fullDeck = h >= 560 || otherDisks;
        out.actions = h >= 440;
        out.spacing = h < 360 ? 10 : 16;
        break;
    }
    return out;
}

quint32 DiskDeck::titleInk(quint32 plateTop, quint32 wash)
{
    // The ink is chosen against a blend of plate, wash and white, not against the bare plate
    // colour, so a change to these amounts can change the ink too.
    const quint32 corner = AccentColors::mix(AccentColors::mix(plateTop, wash, 0.95), 0xFFFFFF, 0.2);
    return AccentColors::onColor(corner, true);
}

QString RecentTexts::summary(int days, qint64 count, const QString& bytesText)
{
    // Any range other than 1 or 7 days reads as 30 days, here and in emptyNote().
    const char* text = days == 1 ? "%1 files \u00B7 %2 changed today"
                       : days == 7 ? "%1 files \u00B7 %2 changed in the last 7 days"
                                   : "%1 files \u00B7 %2 changed in the last 30 days";
    return DiskDeckText(text).arg(QLocale().toString(count), bytesText);
}

QString RecentTexts::emptyNote(int days, const QString& name, bool boot, qint64 indexedFiles, qint64 touchedIn30Days)
{
    // The order of the tests matters: an unindexed disk that is not the startup disk must not
    // claim that nothing changed, and a startup disk without a touch in 30 days gets the welcome
    // text whatever range is chosen.
    if (!boot && indexedFiles == 0)
        return DiskDeckText("%1 has not been indexed yet.").arg(name);
    if (boot && touchedIn30Days == 0)
        return DiskDeckText("Nothing here yet \u2014 changes show up as you work.");
    const char* text = days == 1 ? "Nothing changed on %1 today."
                       : days == 7 ? "Nothing changed on %1 in the last 7 days."
                                   : "Nothing changed on %1 in the last 30 days.";
    return DiskDeckText(text).arg(name);
}

QString RecentTexts::footnote(qint64 recentFiles)
{
    // From 400 files on, the text says that only the newest 400 are ranked; this limit and the
    // number put into the text below have to change together.
    if (recentFiles < 400)
        return DiskDeckText("Largest first. Your own files only \u2014 build output, caches and hidden folders are left out.");
    return DiskDeckText("Largest first, among the %1 newest of your own files. Build output, caches and hidden folders are left out.")
        .arg(QLocale().toString(400));
}

QString RecentTexts::title(const RecentGroup& group)
{
    if (group.count == 1)
        return group.representative.path.section(QLatin1Char('/'), -1);
    // Both values go into one arg() call, so a folder name that itself contains "%1" or "%2" is
    // not replaced a second time. The "+" marks a count that is only a lower bound.
    return DiskDeckText(group.isFloor ? "%1+ files in %2" : "%1 files in %2").arg(QLocale().toString(group.count), group.folderLabel);
}

QString RecentTexts::detail(const RecentGroup& group, const std::function<QString(Instant)>& stamp)
{
    const QString& path = group.representative.path;
    // For a single file the title already holds the file name, so the detail names its folder:
    // "/a/b/c.txt" gives the title "c.txt" and a detail starting with "b". A larger group has its
    // folder in the title and names the representative file here, after the newest time.
    if (group.count == 1)
        return path.section(QLatin1Char('/'), -2, -2) + QStringLiteral(" \u00B7 ") + stamp(group.representative.touch());
    return stamp(group.newest) + QStringLiteral(" \u00B7 ") + path.section(QLatin1Char('/'), -1);
}

} // namespace qm
