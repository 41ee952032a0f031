// The rules behind the Dashboard, Storage Intelligence and Performance panes: the order of the card
// rows, the extension list typed as one line, the offered values and the steppers' ends.

#include "Views/SettingsPanes/AnalysisPanes.h"

#include "Core/Settings/AppSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qm;
namespace A = AnalysisPaneChoices;

namespace {
QStringList raws(const QList<DashboardCard>& cards)
{
    QStringList list;
    for (DashboardCard card : cards)
        list.append(rawValue(card));
    return list;
}
} // namespace

TEST(AnalysisPaneChoices, CardRowsListTheSwitchedOnCardsAsStoredThenTheRestInTheFixedOrder)
{
    const QStringList all = A::everyCard();
    ASSERT_EQ(all.size(), 15);
    EXPECT_EQ(all.first(), "reclaimable");
    EXPECT_EQ(all.last(), "insights");
    QStringList withoutActivity = all;
    withoutActivity.removeAll("activity");
    QStringList activityLast = withoutActivity;
    activityLast.append("activity");
    struct Case {
        const char* what;
        QStringList stored;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {"all on", all, all},
        {"activity off: after the fourteen on", withoutActivity, activityLast},
        {"all off", {}, all},
        {"a stored name of no card, and a card stored twice", {"insights", "nothing", "growth", "insights"},
         QStringList{"insights", "growth", "reclaimable", "activity", "hourly", "projects", "breakdown", "treemap",
                     "growingFastest", "largestFiles", "fileTypes", "age", "duplicates", "versions", "health"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList rows = raws(A::orderedCards(c.stored));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(QSet<QString>(rows.begin(), rows.end()).size(), 15) << "each card once";
    }
}

// Through the settings object: Activity off then on again comes back between "Storage over time" and
// "Time of day"; a card shown for a while is off and listed once; "Show every card" after a custom
// order restores the fixed order.
TEST(AnalysisPaneChoices, CardSwitchesThroughTheSettingsObject)
{
    AppSettings::resetShared();
    AppSettings& s = AppSettings::shared();
    s.setDashboardCards(A::everyCard());
    s.setCard(DashboardCard::activity, false);
    EXPECT_EQ(raws(A::orderedCards(s.dashboardCards())).last(), "activity");
    s.setCard(DashboardCard::activity, true);
    EXPECT_EQ(raws(A::orderedCards(s.dashboardCards())), A::everyCard());

    s.setDashboardCards({"health", "growth"});
    s.showTemporarily(DashboardCard::duplicates);
    const QStringList rows = raws(A::orderedCards(s.dashboardCards()));
    EXPECT_EQ(rows.count("duplicates"), 1);
    EXPECT_GT(rows.indexOf("duplicates"), 1) << "among the switched-off cards";
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"health", "growth"}));
    s.setDashboardCards(A::everyCard());
    EXPECT_EQ(raws(A::orderedCards(s.dashboardCards())), A::everyCard());
    AppSettings::resetShared();
}

TEST(AnalysisPaneChoices, TheExtensionFieldNormalisesWhatIsTyped)
{
    struct Case {
        QString text;
        QStringList list;
    };
    const std::vector<Case> cases = {
        {"ISO; .dmg  ,, Zip", {"iso", "dmg", "zip"}},
        {"ISO, .DMG;zip", {"iso", "dmg", "zip"}},
        {"iso, iso", {"iso", "iso"}},
        {"iso iso", {"iso", "iso"}},
        {"tar.gz", {"tar.gz"}},
        {"tar.gz.", {"tar.gz"}},
        {". . ,", {}},
        {"", {}},
        {"a\tb, c\nd", {"a\tb", "c\nd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(A::extensionList(c.text), c.list);
    }
    // "tar.gz" typed one key at a time: the list after each key; the full stop changes nothing.
    const QStringList steps = {"t", "ta", "tar", "tar.", "tar.g", "tar.gz"};
    const QList<QStringList> lists = {{"t"}, {"ta"}, {"tar"}, {"tar"}, {"tar.g"}, {"tar.gz"}};
    for (int i = 0; i < steps.size(); ++i)
        EXPECT_EQ(A::extensionList(steps[i]), lists[i]) << steps[i].toStdString();
    EXPECT_EQ(A::extensionText({"iso", "dmg"}), "iso, dmg");
    // A stored list not in normal form is written normalised when the field is filled with it.
    EXPECT_EQ(A::extensionList(A::extensionText({"ISO", ".dmg"})), (QStringList{"iso", "dmg"}));
}

TEST(AnalysisPaneChoices, OfferedValuesAndStepperEnds)
{
    const auto values = [](const QList<A::Option>& options) {
        QList<int> list;
        for (const A::Option& o : options)
            list.append(o.value);
        return list;
    };
    EXPECT_EQ(values(A::staleYears()), (QList<int>{1, 2, 5}));
    EXPECT_EQ(values(A::largeFileSizes()), (QList<int>{1, 2, 5, 10, 20, 50, 100}));
    EXPECT_EQ(values(A::downloadAges()), (QList<int>{14, 30, 60, 90}));
    EXPECT_EQ(values(A::recordingAges()), (QList<int>{7, 14, 30}));
    EXPECT_EQ(values(A::dashRanges()), (QList<int>{7, 30, 90, 365}));
    EXPECT_EQ(A::largeFileSizes()[3].label, "10 GB");
    EXPECT_EQ(A::chosenIndex(A::staleYears(), 3), std::nullopt) << "a stored 3 shows no choice";
    EXPECT_EQ(A::chosenIndex(A::staleYears(), 5), 2);

    struct Step {
        int value, delta, low, high, next;
    };
    const std::vector<Step> steps = {
        {1, -1, 1, 1024, 1}, {1024, 1, 1, 1024, 1024}, {1023, 1, 1, 1024, 1024}, {2, -1, 1, 1024, 1},
        {1, -1, 1, 12, 1},   {12, 1, 1, 12, 12},       {20, 1, 1, 12, 20},       {20, -1, 1, 12, 12},
        {0, 1, 1, 12, 1},
    };
    for (const Step& s : steps)
        EXPECT_EQ(A::stepped(s.value, s.delta, s.low, s.high), s.next) << s.value << " " << s.delta;

    // The stale threshold's detail counts its files in the right number.
    const struct {
        qint64 files, bytes;
        const char* text;
    } stale[] = {{1, 1'500'000, "Currently 1 file, 1.5 MB."}, {2, 2'000, "Currently 2 files, 2 KB."},
                 {1204, 3'000'000'000, "Currently 1,204 files, 3 GB."}};
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const auto& s : stale)
        EXPECT_EQ(A::staleText(s.files, s.bytes), QString::fromLatin1(s.text));
    QLocale::setDefault(before);

    EXPECT_EQ(A::restMilliseconds(IndexIntensity::gentle), 50);
    EXPECT_EQ(A::restMilliseconds(IndexIntensity::balanced), 25);
    EXPECT_EQ(A::restMilliseconds(IndexIntensity::fast), 5);
}
