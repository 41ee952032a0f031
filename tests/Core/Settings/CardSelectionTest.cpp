/*
 * Checks how the settings keep, show and migrate the list of dashboard cards. Some tests change a
 * live settings object, others fill the store first and let the settings load from it. The results
 * are read back from the settings, and where saving matters also from the store, while posted
 * shows which keys were announced.
 */
#include "SettingsFixture.h"

using namespace qm;

namespace {

// Keeps the order of the cards, so comparing the result checks their sequence as well as their
// content.
QStringList ids(const QList<DashboardCard>& cards)
{
    QStringList list;
    for (DashboardCard card : cards)
        list.append(rawValue(card));
    return list;
}

} // namespace

TEST_F(SettingsFixture, VisibleCardsSkipUnknownIdsAndAppendTransientCards)
{
    AppSettings& s = settings();
    s.setDashboardCards({"health", "retiredThing", "growth"});
    // Transient cards come after the listed ones in the order the enumeration declares, not in the
    // order of these calls: duplicates is asked for first, yet reclaimable is shown before it.
    s.showTemporarily(DashboardCard::duplicates);
    s.showTemporarily(DashboardCard::reclaimable);
    s.showTemporarily(DashboardCard::growth); // already on: nothing
    EXPECT_EQ(ids(s.visibleCards()), QStringList({"health", "growth", "reclaimable", "duplicates"}));
    EXPECT_FALSE(s.transientCards().contains(DashboardCard::growth));
    // The unknown id is left out of the view only; the saved list still holds it at its old
    // position.
    EXPECT_EQ(s.dashboardCards(), QStringList({"health", "retiredThing", "growth"}));

    // Hiding a transient card keeps it shown until quit.
    s.setCard(DashboardCard::duplicates, false);
    EXPECT_TRUE(ids(s.visibleCards()).contains("duplicates"));
}

TEST_F(SettingsFixture, SetCardInsertsAtTheCanonicalPlace)
{
    // A card being switched on goes in front of the first listed card that the enumeration
    // declares after it, or at the end if there is none. Treemap therefore lands before insights,
    // and an unknown id such as bogus is passed over. Switching off removes both copies of a
    // repeated card, and a call that changes nothing posts nothing.
    struct Case {
        QStringList before;
        DashboardCard card;
        bool visible;
        QStringList after;
        bool announced;
    } cases[] = {
        {{"insights", "growth", "age"}, DashboardCard::treemap, true, {"treemap", "insights", "growth", "age"}, true},
        {{"growth", "age"}, DashboardCard::activity, true, {"growth", "activity", "age"}, true},
        {{"growth", "age"}, DashboardCard::insights, true, {"growth", "age", "insights"}, true},
        {{"bogus", "age"}, DashboardCard::reclaimable, true, {"bogus", "reclaimable", "age"}, true},
        {{"growth", "age"}, DashboardCard::growth, true, {"growth", "age"}, false},
        {{"growth", "age", "growth"}, DashboardCard::growth, false, {"age"}, true},
        {{"growth", "age"}, DashboardCard::health, false, {"growth", "age"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.join(',').toStdString() + " / " + rawValue(c.card).toStdString());
        AppSettings& s = settings();
        s.setDashboardCards(c.before);
        // Drops anything the setup call posted, so that the last check sees only what setCard()
        // announces.
        posted.clear();
        s.setCard(c.card, c.visible);
        EXPECT_EQ(s.dashboardCards(), c.after);
        EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), c.after);
        EXPECT_EQ(posted, c.announced ? QStringList({"QVR.settings.dashCards"}) : QStringList());
    }
}

TEST_F(SettingsFixture, NewCardsAreSwitchedOnOnceAtLoad)
{
    QVariantList known;
    for (DashboardCard card : allCases<DashboardCard>())
        if (card != DashboardCard::insights)
            known.append(rawValue(card));
    store().setValue(AppSettings::knownCardsKey, known);
    store().setValue("QVR.settings.dashCards", QVariantList{"growth", "age"});
    // The load compares the cards with the known ones in the store, so both keys must be filled
    // before it happens. Insights is the one card not known yet and is added; health is known but
    // unlisted, so it stays off.
    EXPECT_EQ(settings().dashboardCards(), QStringList({"growth", "age", "insights"}));
    EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), QStringList({"growth", "age", "insights"}));
    EXPECT_EQ(store().stringListValue(AppSettings::knownCardsKey), AppSettings::allCardIds());

    // The next launch knows insights: the user's removal of it is respected.
    settings().setCard(DashboardCard::insights, false);
    reload();
    EXPECT_EQ(settings().dashboardCards(), QStringList({"growth", "age"}));

    // Only age is known here, so the other fourteen cards are added. Those declared before age go
    // in front of it, the rest follow it, and the unrecognised x keeps its place.
    EXPECT_EQ(AppSettings::insertingNewCards({"x", "age"}, {"age"}),
              QStringList({"x", "reclaimable", "growth", "activity", "hourly", "projects", "breakdown",
                           "treemap", "growingFastest", "largestFiles", "fileTypes", "age", "duplicates",
                           "versions", "health", "insights"}));
}

TEST_F(SettingsFixture, LoadRunsTheCardMigration)
{
    // No stored known cards: a list with a legacy id gets "reclaimable" in front, and a malformed
    // layout entry goes.
    store().setValue("QVR.settings.dashCards", QVariantList{"largestAndRecent", "largestFiles"});
    store().setValue("QVR.settings.dashLayout", QVariantList{"growth|6|1", "bad"});
    AppSettings& s = settings();
    EXPECT_EQ(s.dashboardCards(), QStringList({"reclaimable", "largestFiles"}));
    EXPECT_EQ(s.dashboardLayout(), QStringList({"growth|6|1"}));
    // The store holds the normalised lists after the launch, written without an announcement.
    EXPECT_EQ(store().stringListValue("QVR.settings.dashCards"), QStringList({"reclaimable", "largestFiles"}));
    EXPECT_EQ(store().stringListValue("QVR.settings.dashLayout"), QStringList({"growth|6|1"}));
    EXPECT_TRUE(posted.isEmpty());

    // Known cards that include reclaimable (the first load recorded them): no insertion.
    store().setValue("QVR.settings.dashCards", QVariantList{"largestAndRecent", "largestFiles"});
    reload();
    EXPECT_EQ(settings().dashboardCards(), QStringList({"largestFiles"}));
}
