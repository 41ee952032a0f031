#pragma once

// The disk hero card's deck: which cards it holds (the selected volume, its indexed and unindexed
// parts, the startup disk and the other mounted disks), in which order, where each sits in the stack,
// what each reports, the meter's segments, and how many recent rows fit below it. Plain functions of a
// `DiskDeckInput` (what the index and the capacity readings say now); recomputed on every change, any
// thread. Nothing here fails: a missing reading or an unknown volume reads as none.

#include "Core/Dashboard/RecentGrouping.h"
#include "Core/DashboardGrid/TileVariant.h"
#include "Core/Index/IndexRecords.h"
#include "Core/Index/VolumeFigures.h"
#include "Core/Index/VolumeReader.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct DiskCard {
    enum class Kind { disk, indexed, system, other };
    Kind kind = Kind::disk;
    QString id;   // the volume of an `other` card

    static DiskCard other(const QString& volumeId) { return {Kind::other, volumeId}; }
    // "disk", "indexed", "system" or "other:<id>", and back (an unknown key gives `disk`).
    QString key() const;
    static DiskCard fromKey(const QString& key);
    bool operator==(const DiskCard&) const = default;
};

// Another disk's capacity as last read, and when (seconds, the readings' clock).
struct CapacityReading {
    qint64 total = 0;
    qint64 free = 0;
    qint64 reserved = 0;   // kept for root (Volumes::Capacity)
    double readAt = 0;
    Volumes::Capacity capacity() const { return {total, free, reserved}; }
    bool operator==(const CapacityReading&) const = default;
};

struct DiskDeckInput {
    QList<VolumeIdentity> volumes;
    VolumeIdentity selected;
    VolumeInfo selectedInfo;                       // total 0: no reading of the selected volume
    qint64 indexed = 0;                            // bytes the index measured on the selected volume
    QList<QPair<QString, CategoryStat>> categories;   // raw kind -> stat, largest first, no folders
    QHash<QString, CapacityReading> capacities;    // other volumes by id
    bool showsOthers = false;
    QList<DiskCard> order{{DiskCard::Kind::disk}, {DiskCard::Kind::indexed}, {DiskCard::Kind::system}};
};

struct DiskMeterPart {
    QString kind;      // raw kind
    double fraction = 0;
    qint64 bytes = 0;
    bool operator==(const DiskMeterPart&) const = default;
};

struct RecentFit {
    int rows = 0;         // rows that fit the room
    int limit = 0;        // rows shown
    bool footnote = false;
    bool offersToggle = false;   // "View all" / "Show fewer"
    bool operator==(const RecentFit&) const = default;
};

// The words of the recent list: the summary line of a window (`days` 1, 7, else 30), the note shown
// when a window lists nothing, the footnote under the rows (by the number of recent files the
// snapshot kept), and a row's title and detail (a single file: its name, its folder's name and its
// date; a folder: its count and label, its newest date and its representative's name). `stamp`
// writes a date; names are plain text.
struct RecentTexts {
    static QString summary(int days, qint64 count, const QString& bytesText);
    static QString emptyNote(int days, const QString& name, bool boot, qint64 indexedFiles, qint64 touchedIn30Days);
    static QString footnote(qint64 recentFiles);
    static QString title(const RecentGroup& group);
    static QString detail(const RecentGroup& group, const std::function<QString(Instant)>& stamp);
};

// How the hero lays itself out in a tile: a small tile shows only the compact figure; a wide one puts
// the header, deck and actions in a left column of `columnWidth` beside the recent list; the others
// stack header, deck, actions and the recent region in one column `spacing` apart. Short tiles with
// no other disk show only the front card; the actions need their own height threshold.
struct HeroLayout {
    TileVariant variant = TileVariant::large;
    bool fullDeck = true;       // the whole stack; else the front card only
    bool actions = true;
    double spacing = 16;
    double columnWidth = 0;     // the wide layout's left column; 0 elsewhere
    bool operator==(const HeroLayout&) const = default;
};

class DiskDeck {
public:
    static constexpr double cardHeight = 170;
    static constexpr double step = 30;
    static constexpr double inset = 12;
    static constexpr double refreshSeconds = 15;
    // A reading older than three passes is shown as stale.
    static constexpr double staleSeconds = 3 * refreshSeconds + 1;

    static std::optional<VolumeIdentity> startupCard(const DiskDeckInput& in);
    static QList<VolumeIdentity> otherExternals(const DiskDeckInput& in);
    static QList<VolumeIdentity> otherDisks(const DiskDeckInput& in);
    static QList<DiskCard> cards(const DiskDeckInput& in);
    static QList<DiskCard> deck(const DiskDeckInput& in);
    static DiskCard front(const DiskDeckInput& in);
    static std::optional<VolumeIdentity> volume(const DiskDeckInput& in, const QString& id);

    static int rank(const QList<DiskCard>& deck, const DiskCard& card);
    static double top(int rank, int count);
    static double stackHeight(int count);

    // A click on a card: another disk's card selects that volume (and resets the order); the front
    // card changes nothing; any other card moves to the front.
    struct Click {
        std::optional<VolumeIdentity> select;
        QList<DiskCard> order;
    };
    static Click bringToFront(const DiskDeckInput& in, const DiskCard& card);

    // The selected volume's figures (VolumeFigures, as every screen shows them) and two of them.
    static VolumeFigures figures(const DiskDeckInput& in);
    static qint64 used(const DiskDeckInput& in);
    static qint64 unindexed(const DiskDeckInput& in);
    static QString title(const DiskDeckInput& in, const DiskCard& card);
    static qint64 value(const DiskDeckInput& in, const DiskCard& card);
    static double share(const DiskDeckInput& in, const DiskCard& card);
    static QString figure(const DiskDeckInput& in, const DiskCard& card);
    static QString symbol(const DiskDeckInput& in, const DiskCard& card);
    static bool hasReading(const DiskDeckInput& in, const DiskCard& card);

    // The meter of a card's face: its filled share (never full without a capacity reading) and the
    // kinds' segments (the first six categories; the indexed card divides by the indexed bytes).
    static double meterFraction(const DiskDeckInput& in, const DiskCard& card);
    static QList<DiskMeterPart> meterSegments(const DiskDeckInput& in, const DiskCard& card);

    static RecentFit recent(double room, int groups, bool showsAll);

    // The hero's layout in a tile of `tile` points (zero: outside any grid, as if unbounded in
    // height); `otherDisks`: the deck holds another disk's card, so it always shows whole.
    static HeroLayout heroLayout(QSizeF tile, bool otherDisks);
    // Below this much room the stacked layout shows the one-line summary instead of the recent list.
    static constexpr double recentListRoom = 190;

    // The ink of the card's title where it stands, in the top-leading corner of the accent wash: the
    // plate's top colour under the wash at 0.95 and the corner's white light at 0.2, then white or the
    // dark ink, whichever reads on that gradient (so a light accent gets the dark ink).
    static quint32 titleInk(quint32 plateTop, quint32 wash);
};

} // namespace qm
