/*
 * Checks which dashboard cards the settings show, in which order, and what is written back to the
 * store. The stored list of ids, the cards shown temporarily and the list of known cards together
 * decide the outcome. The tests put values in the store, let the settings load them, then compare
 * the lists in memory with those in the store and with the change keys gathered in posted. Values
 * and hooks must be in place before the load, since new cards and migrations are applied there.
 */
#include "SettingsFixture.h"

using namespace qm;

namespace {

QStringList ids(const QList<DashboardCard>& cards)
{
    QStringList list;
    for (DashboardCard card : cards)
        list.append(rawValue(card));
    return list;
}

} // namespace

// The two temporary cards come back as reclaimable, duplicates although they were requested the
// other way round, so their place does not depend on the order of the calls.
TEST_F(SettingsFixture, VisibleCardsSkipUnknownIdsAndAppendTransientCards)
{
    AppSettings& s = settings();
    s.setDashboardCards({"health", "retiredThing", "growth"});
    s.showTemporarily(DashboardCard::duplicates);
    s.showTemporarily(DashboardCard::reclaimable);
    s.showTemporarily(DashboardCard::growth); // already on: nothing
    EXPECT_EQ(ids(s.visibleCards()), QStringList({"health", "growth", "reclaimable", "duplicates"}));
    EXPECT_FALSE(s.transientCards().contains(DashboardCard::growth));
    // The unknown id is left out of the visible cards but stays in the saved list, and temporary
    // cards never enter that list.
    EXPECT_EQ(s.dashboardCards(), QStringList({"health", "retiredThing", "growth"}));

    // Hiding a transient card keeps it shown until quit.
    s.setCard(DashboardCard::duplicates, false);
    EXPECT_TRUE(ids(s.visibleCards()).contains("duplicates"));
}

// A card goes in front of the first listed one that follows it in the canonical order, or at the
// end if there is none. Treemap precedes insights, so it lands at index 0 even though growth, an
// earlier card, stands behind. An id without a canonical place, such as bogus, is passed over.
// Hiding removes every copy of the id.
TEST_F(SettingsFixture, SetCardInsertsAtTheCanonicalPlace)
{
    struct Case {
        QStringList before;
        DashboardCard card;
        bool visible;
        QStringList after;
        // Showing a listed card posts nothing, while hiding one that is not listed still posts the
        // key.
        bool announced;
    } cases[] = {
        {{"insights", "growth", "age"}, DashboardCard::treemap, true, {"treemap", "insights", "growth", "age"}, true},
        {{"growth", "age"}, DashboardCard::activity, true, {"growth", "activity", "age"}, true},
        {{"growth", "age"}, DashboardCard::insights, true, {"growth", "age", "insights"}, true},
        {{"bogus", "age"}, DashboardCard::reclaimable, true, {"bogus", "reclaimable", "age"}, true},
        {{"growth", "age"}, DashboardCard::growth, true, {"growth", "age"}, false},
        {{"growth", "age", "growth"}, DashboardCard::growth, false, {"age"}, true},
        {{"growth", "age"}, DashboardCard::health, false, {"growth", "age"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(',').toStdString() + " / " + rawValue(c.card).toStdString());
        AppSettings& s = settings();
        s.setDashboardCards(c.before);
        // Drops anything posted while the starting list was set, so the comparison below sees
        // setCard alone.
        posted.clear();
        s.setCard(c.card, c.visible);
        EXPECT_EQ(s.dashboardCards(), c.after);
        EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), c.after);
        EXPECT_EQ(posted, c.announced ? QStringList({"QVR.settings.dashCards"}) : QStringList());
    }
}

TEST_F(SettingsFixture, NewCardsAreSwitchedOnOnceAtLoad)
{
    // Health is known yet not in the stored list, so it counts as switched off and stays off;
    // insights is in neither list and is added.
    QVariantList known;
    for (DashboardCard card : allCases<DashboardCard>())
        if (card != DashboardCard::insights)
            known.append(rawValue(card));
    store().setValue(AppSettings::knownCardsKey, known);
    store().setValue("QVR.settings.dashCards", QVariantList{"growth", "age"});
    EXPECT_EQ(settings().dashboardCards(), QStringList({"growth", "age", "insights"}));
    EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), QStringList({"growth", "age", "insights"}));
    EXPECT_EQ(store().stringListValue(AppSettings::knownCardsKey), AppSettings::allCardIds());

    // The next launch knows insights: the user's removal of it is respected.
    settings().setCard(DashboardCard::insights, false);
    reload();
    EXPECT_EQ(settings().dashboardCards(), QStringList({"growth", "age"}));

    // With age alone known, every other card is new: those before age in the canonical order go
    // between x and age, the rest behind it.
    EXPECT_EQ(AppSettings::insertingNewCards({"x", "age"}, {"age"}),
              QStringList({"x", "reclaimable", "growth", "activity", "hourly", "projects", "breakdown",
                           "treemap", "growingFastest", "largestFiles", "fileTypes", "age", "duplicates",
                           "versions", "health", "insights"}));
}

TEST_F(SettingsFixture, LoadHandsTheListsToTheCardMigration)
{
    struct Seen {
        QStringList cards;
        // Starts false, so finding it true after the load also proves that the hook ran.
        bool insertsReclaimable = false;
        QStringList layout;
    } seen;
    SettingsHooks& h = SettingsHooks::shared();
    h.normaliseCards = [&](const QStringList& cards, bool inserts) {
        seen.cards = cards;
        seen.insertsReclaimable = inserts;
        QStringList out = cards;
        out.replaceInStrings("largestFolders", "growingFastest");
        return out;
    };
    h.normaliseLayout = [&](const QStringList& layout) {
        seen.layout = layout;
        // A fixed answer whatever comes in, so the loaded layout can be traced to the hook.
        return QStringList{"growth|6|1"};
    };
    h.normaliseKnownCards = [](const QSet<QString>& known) { return known; };

    // No stored known cards: the normaliser is told to insert reclaimable, and nothing is added.
    store().setValue("QVR.settings.dashCards", QVariantList{"largestFolders"});
    store().setValue("QVR.settings.dashLayout", QVariantList{"growth|6|1", "bad"});
    AppSettings& s = settings();
    EXPECT_EQ(seen.cards, QStringList({"largestFolders"}));
    EXPECT_TRUE(seen.insertsReclaimable);
    EXPECT_EQ(seen.layout, QStringList({"growth|6|1", "bad"}));
    EXPECT_EQ(s.dashboardCards(), QStringList({"growingFastest"}));
    EXPECT_EQ(s.dashboardLayout(), QStringList({"growth|6|1"}));
    // The store holds the normalised lists after the launch, written without an announcement.
    EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), QStringList({"growingFastest"}));
    EXPECT_EQ(store().stringListValue("QVR.settings.dashLayout"), QStringList({"growth|6|1"}));
    EXPECT_TRUE(posted.isEmpty());

    // Known cards that include reclaimable: no insertion asked for.
    reload();
    // Called for its load, which runs the hook again and overwrites the flag left true by the
    // first one.
    settings();
    EXPECT_FALSE(seen.insertsReclaimable);
}
