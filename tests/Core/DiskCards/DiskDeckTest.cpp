#include "Core/DiskCards/DiskDeck.h"
#include "Core/Settings/AccentColors.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

using namespace qm;

namespace {

VolumeIdentity diskDeckVolume(const QString& id, bool boot, bool mounted = true)
{
    return {id, id.toUpper(), QStringLiteral("/media/") + id, boot, mounted};
}

DiskDeckInput bootOnly()
{
    DiskDeckInput in;
    in.volumes = {diskDeckVolume("root", true)};
    in.selected = in.volumes.first();
    in.selectedInfo = {QStringLiteral("System disk"), 1000, 400};
    in.indexed = 250;
    return in;
}

DiskDeckInput externalSelected()
{
    DiskDeckInput in = bootOnly();
    in.volumes = {diskDeckVolume("root", true), diskDeckVolume("usb", false), diskDeckVolume("card", false),
                  diskDeckVolume("gone", false, false)};
    in.selected = in.volumes[1];
    return in;
}

QStringList keys(const QList<DiskCard>& cards)
{
    QStringList out;
    for (const DiskCard& c : cards)
        out.append(c.key());
    return out;
}

} // namespace

TEST(DiskDeck, DecksAndStackGeometry)
{
    struct Case {
        const char* name;
        DiskDeckInput in;
        QStringList deck;
        double height;
        QList<double> tops;
        QString systemTitle;
    };
    DiskDeckInput othersOn = externalSelected();
    othersOn.showsOthers = true;
    const Case cases[] = {
        {"boot only", bootOnly(), {"disk", "indexed", "system"}, 230, {60, 30, 0}, "System & unindexed"},
        {"external selected", externalSelected(), {"disk", "indexed", "system", "other:root"}, 260, {90, 60, 30, 0}, "Unindexed"},
        // Unmounted volumes are never offered; the mounted externals follow the startup disk.
        {"others shown", othersOn, {"disk", "indexed", "system", "other:root", "other:card"}, 290, {120, 90, 60, 30, 0}, "Unindexed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DiskCard> deck = DiskDeck::deck(c.in);
        EXPECT_EQ(keys(deck), c.deck);
        EXPECT_EQ(DiskDeck::stackHeight(int(deck.size())), c.height);
        for (int r = 0; r < deck.size(); ++r)
            EXPECT_EQ(DiskDeck::top(DiskDeck::rank(deck, deck[r]), int(deck.size())), c.tops[r]);
        EXPECT_EQ(DiskDeck::title(c.in, {DiskCard::Kind::system, {}}), c.systemTitle);
    }
}

TEST(DiskDeck, ClicksReorderOrSelect)
{
    DiskDeckInput in = bootOnly();
    const auto front = DiskDeck::bringToFront(in, {DiskCard::Kind::disk, {}});
    EXPECT_FALSE(front.select);
    EXPECT_EQ(keys(front.order), QStringList({"disk", "indexed", "system"}));

    const auto indexed = DiskDeck::bringToFront(in, {DiskCard::Kind::indexed, {}});
    EXPECT_FALSE(indexed.select);
    EXPECT_EQ(keys(indexed.order), QStringList({"indexed", "disk", "system"}));

    DiskDeckInput ext = externalSelected();
    ext.order = {{DiskCard::Kind::system, {}}};
    const auto startup = DiskDeck::bringToFront(ext, DiskCard::other("root"));
    ASSERT_TRUE(startup.select);
    EXPECT_EQ(startup.select->id, "root");
    EXPECT_EQ(keys(startup.order), QStringList({"disk", "indexed", "system"}));

    // A disk that vanished is moved like a built-in card and drops out of the deck.
    const auto vanished = DiskDeck::bringToFront(ext, DiskCard::other("nowhere"));
    EXPECT_FALSE(vanished.select);
    ext.order = vanished.order;
    EXPECT_EQ(keys(DiskDeck::deck(ext)), QStringList({"system", "disk", "indexed", "other:root"}));
}

TEST(DiskDeck, ValuesAndMeters)
{
    struct Case {
        const char* name;
        VolumeInfo info;
        qint64 indexed;
        qint64 used, unindexed;
        double diskShare, indexedMeter;
    };
    const Case cases[] = {
        {"plain", {"D", 1000, 400}, 250, 600, 350, 0.6, 0.25},
        // Free above total: nothing used.
        {"free above total", {"D", 1000, 1500}, 250, 0, 0, 0, 0.25},
        // Used below indexed: no unindexed part.
        {"used below indexed", {"D", 1000, 900}, 250, 100, 0, 0.1, 0.25},
        // No capacity reading: every meter empty, the indexed one too.
        {"no reading", {"D", 0, 0}, 250, 0, 0, 0, 0},
        // The root reserve (50) is neither used nor free: df's used and Use%, and not the system's either.
        {"root reserve", {"D", 1000, 400, 50}, 250, 550, 300, 550.0 / 950.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiskDeckInput in = bootOnly();
        in.selectedInfo = c.info;
        in.indexed = c.indexed;
        EXPECT_EQ(DiskDeck::value(in, {DiskCard::Kind::disk, {}}), c.used);
        EXPECT_EQ(DiskDeck::value(in, {DiskCard::Kind::system, {}}), c.unindexed);
        EXPECT_DOUBLE_EQ(DiskDeck::share(in, {DiskCard::Kind::disk, {}}), c.diskShare);
        EXPECT_DOUBLE_EQ(DiskDeck::meterFraction(in, {DiskCard::Kind::indexed, {}}), c.indexedMeter);
        EXPECT_LE(DiskDeck::share(in, {DiskCard::Kind::indexed, {}}), 1.0);
    }
}

// Readings as statvfs gives them (blocks, free blocks, blocks available to users, block size): the
// card's parts add up the way df's do. Used is blocks - free; indexed and "System & unindexed" make
// used; used, free and the root reserve make the total; the shares are of used.
TEST(DiskDeck, PartsAddUpAsDfsDoWithTheReserveApart)
{
    struct Case {
        const char* name;
        quint64 blocks, bfree, bavail, unit;
        qint64 indexed;
        qint64 used, free, reserved, unindexed;
    };
    const Case cases[] = {
        // A large root reserve, as on the disk that showed 193 GB of "System & unindexed" for 25 GB used.
        {"reserve larger than used", 1000, 900, 300, 1000, 40'000, 100'000, 300'000, 600'000, 60'000},
        {"ext4's 5 %", 1000, 500, 450, 4096, 1'000'000, 2'048'000, 1'843'200, 204'800, 1'048'000},
        {"no reserve", 1000, 300, 300, 1000, 0, 700'000, 300'000, 0, 700'000},
        // Hard links or sparse files measured past used: nothing unindexed, never a negative part.
        {"indexed above used", 1000, 900, 850, 1000, 500'000, 100'000, 850'000, 50'000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Volumes::Capacity capacity = Volumes::Capacity::fromBlocks(c.blocks, c.bfree, c.bavail, c.unit);
        DiskDeckInput in = bootOnly();
        in.selectedInfo = {QStringLiteral("Disk"), capacity.total, capacity.available, capacity.reserved};
        in.indexed = c.indexed;
        const VolumeFigures f = DiskDeck::figures(in);
        EXPECT_EQ(f.used, c.used);
        EXPECT_EQ(f.free, c.free);
        EXPECT_EQ(f.reserved, c.reserved);
        EXPECT_EQ(f.unindexed, c.unindexed);
        EXPECT_EQ(f.used + f.free + f.reserved, f.total);
        EXPECT_EQ(DiskDeck::value(in, {DiskCard::Kind::disk, {}}), c.used);
        EXPECT_EQ(DiskDeck::value(in, {DiskCard::Kind::system, {}}), c.unindexed);
        if (c.indexed <= c.used) {
            EXPECT_EQ(DiskDeck::value(in, {DiskCard::Kind::indexed, {}}) + DiskDeck::value(in, {DiskCard::Kind::system, {}}),
                      DiskDeck::value(in, {DiskCard::Kind::disk, {}}));
        }
        EXPECT_DOUBLE_EQ(DiskDeck::share(in, {DiskCard::Kind::system, {}}), double(c.unindexed) / double(c.used));
        EXPECT_DOUBLE_EQ(DiskDeck::share(in, {DiskCard::Kind::indexed, {}}), std::min(1.0, double(c.indexed) / double(c.used)));
        EXPECT_DOUBLE_EQ(DiskDeck::share(in, {DiskCard::Kind::disk, {}}), double(c.used) / double(c.used + c.free));
    }
}

TEST(DiskDeck, OtherDiskReadings)
{
    DiskDeckInput in = externalSelected();
    const DiskCard root = DiskCard::other("root");
    EXPECT_EQ(DiskDeck::figure(in, root), QString::fromUtf8("\u2013"));
    EXPECT_EQ(DiskDeck::value(in, root), 0);
    EXPECT_EQ(DiskDeck::share(in, root), 0);
    EXPECT_EQ(DiskDeck::symbol(in, root), "internaldrive");
    in.capacities.insert("root", {500'000'000'000, 125'000'000'000, 0});
    EXPECT_DOUBLE_EQ(DiskDeck::share(in, root), 0.75);
    EXPECT_NE(DiskDeck::figure(in, root), QString::fromUtf8("\u2013"));
    EXPECT_EQ(DiskDeck::symbol(in, DiskCard::other("elsewhere")), "externaldrive");
}

TEST(DiskDeck, SegmentsTakeSixKindsAndDivideByTheirWhole)
{
    DiskDeckInput in = bootOnly();
    in.selectedInfo = {"D", 200, 100};   // used 100
    in.indexed = 50;
    in.categories = {{"document", {4, 40}}, {"video", {1, 10}}, {"audio", {1, 9}}, {"image", {1, 8}},
                     {"archive", {1, 7}}, {"code", {1, 6}}, {"other", {1, 5}}};
    const auto disk = DiskDeck::meterSegments(in, {DiskCard::Kind::disk, {}});
    ASSERT_EQ(disk.size(), 6);
    EXPECT_EQ(disk[0].kind, "document");
    EXPECT_DOUBLE_EQ(disk[0].fraction, 0.4);
    EXPECT_DOUBLE_EQ(disk[1].fraction, 0.1);
    const auto indexed = DiskDeck::meterSegments(in, {DiskCard::Kind::indexed, {}});
    EXPECT_DOUBLE_EQ(indexed[0].fraction, 0.8);
    EXPECT_DOUBLE_EQ(indexed[1].fraction, 0.2);
    EXPECT_TRUE(DiskDeck::meterSegments(in, {DiskCard::Kind::system, {}}).isEmpty());
}

TEST(DiskDeck, RecentRowsFitTheRoom)
{
    struct Case {
        double room;
        int groups;
        bool showsAll;
        RecentFit fit;
    };
    const Case cases[] = {
        {229, 12, false, {0, 0, true, false}},
        {230, 12, false, {1, 1, false, true}},
        {466, 12, false, {5, 5, false, true}},
        {505, 12, false, {5, 5, true, true}},
        {352, 12, false, {3, 3, false, true}},
        {352, 12, true, {3, 8, false, true}},    // "View all" gives eight
        {352, 5, true, {3, 5, false, true}},
        {352, 2, false, {3, 3, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room << " room, " << c.groups << " groups");
        EXPECT_EQ(DiskDeck::recent(c.room, c.groups, c.showsAll), c.fit);
    }
}

// The hero's layout by tile size: the variant, whole deck or front card only, the actions, the
// stacked spacing and the wide left column, each on both sides of its threshold.
TEST(DiskDeck, HeroLayoutFollowsTheTile)
{
    using V = TileVariant;
    struct Case {
        double w, h;
        bool otherDisks;
        HeroLayout layout;
    };
    const Case cases[] = {
        {300, 250, false, {V::small, false, false, 6, 0}},
        {300, 250, true, {V::small, false, false, 6, 0}},
        {1000, 300, false, {V::wide, false, true, 16, 360}},
        {1000, 299, false, {V::wide, false, false, 16, 360}},
        {1000, 300, true, {V::wide, true, true, 16, 360}},
        {1400, 300, false, {V::wide, false, true, 16, 420}},
        {700, 300, false, {V::wide, false, true, 16, 300}},
        {1400, 600, false, {V::wide, true, true, 16, 420}},
        {600, 520, false, {V::large, false, true, 16, 0}},
        {600, 560, false, {V::large, true, true, 16, 0}},
        {600, 439, false, {V::medium, false, false, 16, 0}},
        {600, 340, false, {V::medium, false, false, 10, 0}},
        {600, 340, true, {V::medium, true, false, 10, 0}},
        {360, 660, false, {V::tall, true, true, 16, 0}},    // the default dashboard's hero
        {360, 540, false, {V::tall, false, true, 16, 0}},
        {0, 0, false, {V::large, true, true, 16, 0}},      // outside any grid: unbounded height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.otherDisks ? " with other disks" : ""));
        EXPECT_EQ(DiskDeck::heroLayout(QSizeF(c.w, c.h), c.otherDisks), c.layout);
    }
}

// The title on the accent wash takes the dark ink where the wash is light and stays white where it is
// dark, so it reads on every accent.
TEST(DiskDeck, TitleInkReadsOnTheWash)
{
    struct Case {
        const char* name;
        quint32 wash;
        quint32 ink;
    };
    const quint32 plateTop = 0x151311;
    const Case cases[] = {
        {"light yellow", 0xFFD60A, AccentColors::darkInk},
        {"pale mint", 0x9FF2C8, AccentColors::darkInk},
        {"white", 0xFFFFFF, AccentColors::darkInk},
        {"deep indigo", 0x3A2E8C, AccentColors::white},
        {"dark red", 0x8B1A1A, AccentColors::white},
        {"black", 0x000000, AccentColors::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiskDeck::titleInk(plateTop, c.wash), c.ink);
    }
}

// The recent list's words: the summary by window, the three empty notes, the footnote either side of
// 400 kept files, and a row's title and detail for a single file and for a folder.
TEST(DiskDeck, RecentListTexts)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(RecentTexts::summary(1, 3, QStringLiteral("2 MB")), QStringLiteral("3 files \u00B7 2 MB changed today"));
    EXPECT_EQ(RecentTexts::summary(7, 12345, QStringLiteral("1 GB")), QStringLiteral("12,345 files \u00B7 1 GB changed in the last 7 days"));
    EXPECT_EQ(RecentTexts::summary(90, 1, QStringLiteral("1 KB")), QStringLiteral("1 files \u00B7 1 KB changed in the last 30 days"));

    struct Note {
        const char* name;
        int days;
        bool boot;
        qint64 indexed, touched;
        QString text;
    };
    const Note notes[] = {
        {"external, nothing indexed", 30, false, 0, 5, QStringLiteral("Stick has not been indexed yet.")},
        {"boot, fresh index", 30, true, 0, 0, QStringLiteral("Nothing here yet \u2014 changes show up as you work.")},
        {"boot, quiet today", 1, true, 10, 4, QStringLiteral("Nothing changed on Stick today.")},
        {"external, quiet week", 7, false, 10, 0, QStringLiteral("Nothing changed on Stick in the last 7 days.")},
        {"boot, quiet month", 30, true, 10, 4, QStringLiteral("Nothing changed on Stick in the last 30 days.")},
    };
    for (const Note& n : notes) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(RecentTexts::emptyNote(n.days, QStringLiteral("Stick"), n.boot, n.indexed, n.touched), n.text);
    }
    EXPECT_TRUE(RecentTexts::footnote(399).startsWith(QStringLiteral("Largest first. Your own files only")));
    EXPECT_EQ(RecentTexts::footnote(400),
              QStringLiteral("Largest first, among the 400 newest of your own files. Build output, caches and hidden folders are left out."));

    // A name with markup stays as it is; the stamp is the caller's.
    const auto stamp = [](Instant at) { return QStringLiteral("@%1").arg(qint64(at)); };
    RecentGroup file;
    file.count = 1;
    file.representative.path = QStringLiteral("/home/u/Notes/<b>x<b> & y");
    file.representative.modified = 100;
    file.representative.arrived = 250;
    EXPECT_EQ(RecentTexts::title(file), QStringLiteral("<b>x<b> & y"));
    EXPECT_EQ(RecentTexts::detail(file, stamp), QStringLiteral("Notes \u00B7 @250"));
    RecentGroup folder = file;
    folder.count = 25;
    folder.isFloor = true;
    folder.folderLabel = QStringLiteral("~/Notes");
    folder.newest = 300;
    EXPECT_EQ(RecentTexts::title(folder), QStringLiteral("25+ files in ~/Notes"));
    EXPECT_EQ(RecentTexts::detail(folder, stamp), QStringLiteral("@300 \u00B7 <b>x<b> & y"));
    folder.isFloor = false;
    EXPECT_EQ(RecentTexts::title(folder), QStringLiteral("25 files in ~/Notes"));
    folder.count = 1234;   // the count in the locale's digits, as the chips and the summary write it
    EXPECT_EQ(RecentTexts::title(folder), QLocale().toString(1234) + QStringLiteral(" files in ~/Notes"));
    QLocale::setDefault(before);
}
