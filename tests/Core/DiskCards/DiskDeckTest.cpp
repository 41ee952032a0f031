#include "Core/DiskCards/DiskDeck.h"

#include <gtest/gtest.h>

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
