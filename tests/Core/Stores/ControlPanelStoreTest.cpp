/*
 * Checks which sections ControlPanelStore shows, how it shares the height among them by weight,
 * and what it keeps in the defaults. Tests seed raw JSON where needed, build a store, call it, and
 * compare its state or the stored values. Weight changes are saved with a delay, so tests flush or
 * wait before reading them back, and hasPendingSave tells whether such a save is due. The tables
 * state heights in the same unit as the space available, whereas weights are relative shares that
 * start at 1 for each section.
 */
#include "StoresFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using qm::ControlPanelStore;
using Section = ControlPanelStore::Section;
using Weights = ControlPanelStore::Weights;

namespace {

// Stores made in one test share the same defaults, so a second store loads what the first one
// saved. Whether the panel is open is passed in by the caller instead.
class ControlPanelTest : public DefaultsFixture {
protected:
    std::unique_ptr<ControlPanelStore> make(bool open = true)
    {
        return std::make_unique<ControlPanelStore>(defaults(), open, ControlPanelStore::Options{});
    }
    void storeVisible(const QByteArray& json) { defaults().setValue(ControlPanelStore::visibleKey, json); }
    void storeWeights(const QByteArray& json) { defaults().setValue(ControlPanelStore::weightsKey, json); }
};

// Keeps the order of the list, so comparing the text checks the order as well as the members, and
// a failure prints readable names.
std::string names(const QList<Section>& sections)
{
    QStringList list;
    for (Section s : sections)
        list.append(ControlPanelStore::rawValue(s));
    return list.join(QLatin1Char(',')).toStdString();
}

} // namespace

TEST_F(ControlPanelTest, FirstLaunchOpensTheDefaultPairAndWritesAllKeysOnceTheWeightsSettle)
{
    auto store = make(true);
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(names(store->visible()), "details,shelf");
    EXPECT_TRUE(store->isSplit());
    EXPECT_EQ(store->weights(), ControlPanelStore::equalWeights());
    // Building the store writes nothing by itself. The defaults are only due to be saved, and the
    // visible list and the split flag arrive together with the weights.
    EXPECT_FALSE(defaults().contains(ControlPanelStore::visibleKey));
    EXPECT_TRUE(store->hasPendingSave());
    ASSERT_TRUE(qmtest::waitUntil([&] { return defaults().contains(ControlPanelStore::weightsKey); }));
    EXPECT_EQ(defaults().dataValue(ControlPanelStore::visibleKey).value(), QByteArray(R"(["details","shelf"])"));
    EXPECT_EQ(defaults().boolValue(ControlPanelStore::splitKey), std::optional<bool>(true));
    // The earlier store was open and has saved its state, yet this one is closed: the argument
    // decides.
    EXPECT_FALSE(make(false)->isOpen());
}

TEST_F(ControlPanelTest, StoredVisibleListsLoadInCanonicalOrder)
{
    // The first two rows are put in the order details, shelf, operations and lose repeats. The
    // other four, from a list with the name "sidebar" to text that isn't JSON, all end as the
    // default pair, so a stored value never yields an empty panel here.
    const struct {
        QByteArray stored;
        std::string expected;
    } cases[] = {
        {R"(["operations","details"])", "details,operations"},
        {R"(["details","details"])", "details"},
        {R"(["details","sidebar"])", "details,shelf"},
        {R"([])", "details,shelf"},
        {R"({"a":1})", "details,shelf"},
        {"not json", "details,shelf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        storeVisible(c.stored);
        EXPECT_EQ(names(make()->visible()), c.expected);
    }
}

TEST_F(ControlPanelTest, StoredWeightsDropUnknownKeysAndFillMissingSections)
{
    storeWeights(R"({"shelf":2,"sidebar":5})");
    defaults().setValue(ControlPanelStore::splitKey, false);
    auto store = make();
    EXPECT_FALSE(store->isSplit());
    EXPECT_EQ(store->weight(Section::shelf), 2.0);
    EXPECT_EQ(store->weight(Section::details), 1.0);
    EXPECT_EQ(store->weight(Section::operations), 1.0);
    // Loading had to repair the weights, dropping one key and filling in two with 1.0, so a save
    // is due that brings the stored value in line.
    EXPECT_TRUE(store->hasPendingSave());
    store->flush();
    const QJsonObject saved = QJsonDocument::fromJson(*defaults().dataValue(ControlPanelStore::weightsKey)).object();
    EXPECT_EQ(saved.keys(), (QStringList{"details", "operations", "shelf"}));
    EXPECT_EQ(saved.value("shelf").toDouble(), 2.0);
}

TEST_F(ControlPanelTest, WeightsReadBackAsTheSameDoubles)
{
    auto store = make();
    // These values have no short decimal form: 0.1 + 0.2 is not the double 0.3. The exact
    // comparison below fails if the saved text has too few digits.
    store->setWeight(Section::details, 0.1 + 0.2);
    store->setWeight(Section::shelf, 1.0 / 3.0);
    store->flush();
    auto again = make();
    EXPECT_EQ(again->weight(Section::details), 0.1 + 0.2);
    EXPECT_EQ(again->weight(Section::shelf), 1.0 / 3.0);
    // The saved set was complete, so loading it needed no repair and leaves nothing to save.
    EXPECT_FALSE(again->hasPendingSave());
}

TEST_F(ControlPanelTest, TapsHidesAndSplitFollowTheirRules)
{
    auto store = make(false);
    // With true, a tap adds the section or takes it away again; with false, it shows that section
    // alone. A tap also opens a closed panel.
    store->tap(Section::operations, true);
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(names(store->visible()), "details,shelf,operations");
    store->tap(Section::operations, true);
    EXPECT_EQ(names(store->visible()), "details,shelf");
    store->tap(Section::shelf, false);
    EXPECT_EQ(names(store->visible()), "shelf");
    // The last section left can't be tapped away.
    store->tap(Section::shelf, true);
    EXPECT_EQ(names(store->visible()), "shelf");
    // Hiding the only section falls back to details, and hiding details when it is alone changes
    // nothing, so the panel never ends up empty this way.
    store->hide(Section::shelf);
    EXPECT_EQ(names(store->visible()), "details");
    store->hide(Section::details);
    EXPECT_EQ(names(store->visible()), "details");

    store->setVisible({Section::shelf, Section::operations});
    // Leaving split mode keeps only the first visible section. The list and the flag are in the
    // defaults at once, without the flush that weights need.
    store->setSplit(false);
    EXPECT_EQ(names(store->visible()), "shelf");
    EXPECT_EQ(defaults().dataValue(ControlPanelStore::visibleKey).value(), QByteArray(R"(["shelf"])"));
    EXPECT_EQ(defaults().boolValue(ControlPanelStore::splitKey), std::optional<bool>(false));

    store->setOpen(false);
    // The panel was closed just before, yet the section must count as showing. It joins the shelf
    // in the list even though split is off.
    store->reveal(Section::operations);
    EXPECT_TRUE(store->isShowing(Section::operations));
    EXPECT_EQ(names(store->visible()), "shelf,operations");
}

TEST_F(ControlPanelTest, HeightsTable)
{
    // Space is shared by weight, but a section below its minimum is raised to it and the others
    // share the rest. At 380 an equal split gives 190 each; the shelf needs 200, so details gets
    // 180. With weights 0.2, 0.2 and 2 at 600, the shares would be 50, 50 and 500; details is
    // raised to 150 and the shelf to 200, leaving 250. When the minimums don't fit together, as at
    // 300, they are ignored and the weights alone decide.
    const struct {
        const char* name;
        QList<Section> sections;
        Weights weights;
        double available;
        QList<double> expected;
    } cases[] = {
        {"equal 500", {Section::details, Section::shelf}, {}, 500, {250, 250}},
        {"shelf pinned at 380", {Section::details, Section::shelf}, {}, 380, {180, 200}},
        {"below the minimum total", {Section::details, Section::shelf}, {}, 300, {150, 150}},
        {"two passes", {Section::details, Section::shelf, Section::operations},
         {{Section::details, 0.2}, {Section::shelf, 0.2}, {Section::operations, 2}}, 600, {150, 200, 250}},
        {"three below the minimum", {Section::details, Section::shelf, Section::operations}, {}, 450, {150, 150, 150}},
        {"nothing available", {Section::details, Section::shelf}, {}, 0, {0, 0}},
        {"not a number", {Section::details}, {}, std::nan(""), {0}},
        {"zero weights share evenly", {Section::details, Section::operations},
         {{Section::details, 0}, {Section::operations, 0}}, 400, {200, 200}},
        {"zero weights below the minimum", {Section::details, Section::operations},
         {{Section::details, 0}, {Section::operations, 0}}, 100, {0, 0}},
        {"nothing given", {}, {}, 500, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = make();
        // Rows without weights leave the store's equal weights in place.
        for (auto it = c.weights.cbegin(); it != c.weights.cend(); ++it)
            store->setWeight(it.key(), it.value());
        const Weights heights = store->heights(c.sections, c.available);
        ASSERT_EQ(heights.size(), c.expected.size());
        for (qsizetype i = 0; i < c.sections.size(); ++i)
            EXPECT_NEAR(heights.value(c.sections[i]), c.expected[i], 1e-9) << names({c.sections[i]});
    }
}

TEST_F(ControlPanelTest, ResizeTable)
{
    // A move shifts weight between the two neighbours and keeps their sum. At 500 with equal
    // weights each has 250, so the shelf can give up only 50 before reaching 200; 50 times 2/500
    // is 0.2, hence 1.2 and 0.8. With three sections at 450 each has 150, already under the
    // shelf's 200, so a lower limit applies: the shelf stops at 120, and 30 times 3/450 is again
    // 0.2.
    const struct {
        const char* name;
        QList<Section> visible;
        Section above, below;
        double delta, available;
        double applied;
        double weightAbove, weightBelow;
    } cases[] = {
        {"shelf stops at 200", {Section::details, Section::shelf}, Section::details, Section::shelf, 80, 500, 50, 1.2, 0.8},
        {"details stops at 150", {Section::details, Section::shelf}, Section::details, Section::shelf, -150, 500, -100, 0.6, 1.4},
        {"cap of three at 450", {Section::details, Section::shelf, Section::operations}, Section::shelf,
         Section::operations, -100, 450, -30, 0.8, 1.2},
        {"free movement", {Section::details, Section::shelf}, Section::details, Section::shelf, 20, 800, 20, 1.05, 0.95},
        {"no height", {Section::details, Section::shelf}, Section::details, Section::shelf, 20, 0, 0, 1, 1},
        {"no visible section", {}, Section::details, Section::shelf, 20, 500, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = make();
        // A new store already has a save due. Flushing it first makes the last check of the round
        // speak for the resize alone.
        store->flush();
        if (c.visible.isEmpty()) {
            store->setLayout({true, {}, true, {}});   // an empty list becomes [details]...
            store->setVisible({});                    // ...so empty it directly
        } else {
            store->setVisible(c.visible);
        }
        EXPECT_NEAR(store->resize(c.above, c.below, c.delta, c.available), c.applied, 1e-9);
        EXPECT_NEAR(store->weight(c.above), c.weightAbove, 1e-9);
        EXPECT_NEAR(store->weight(c.below), c.weightBelow, 1e-9);
        // A resize that moved nothing must not cause a save. The rows with 0 also show that
        // changing the visible list, or a layout without weights, leaves none pending.
        EXPECT_EQ(store->hasPendingSave(), c.applied != 0);
    }
}

TEST_F(ControlPanelTest, NudgeTable)
{
    // Moves weight from the shelf to details, but never takes the shelf below 0.55. From 0.6 a
    // step of 0.3 moves only 0.05, giving 1.05 and 0.55. A negative step does nothing. A missing
    // weight counts as 1, so a step of 0.6 moves 0.45 and gives 1.45.
    const struct {
        const char* name;
        std::optional<double> shelf;
        double step;
        double details, shelfAfter;
    } cases[] = {
        {"only the part above 0.55 moves", 0.6, 0.3, 1.05, 0.55},
        {"below 0.55 nothing moves", 0.5, 0.3, 1.0, 0.5},
        {"at 0.55 nothing moves", 0.55, 0.3, 1.0, 0.55},
        {"a full step", 1.4, 0.3, 1.3, 1.1},
        {"a negative step", 1.0, -0.2, 1.0, 1.0},
        {"no stored weight", std::nullopt, 0.6, 1.45, 0.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeWeights(c.shelf ? QByteArray(R"({"details":1,"operations":1,"shelf":)") + QByteArray::number(*c.shelf) + "}"
                             : QByteArray(R"({"details":1,"operations":1})"));
        auto store = make();
        store->flush();
        if (!c.shelf) {
            // The store fills missing weights on load; a layout without the shelf stands in for none.
            Weights w = store->weights();
            w.remove(Section::shelf);
            // Unlike loading, setLayout takes a set of weights that isn't empty as it is and fills
            // no gaps; the assertion below makes sure the shelf is really absent.
            store->setLayout({store->isOpen(), store->visible(), store->isSplit(), w});
            store->flush();
            auto raw = store->weights();
            ASSERT_FALSE(raw.contains(Section::shelf));
        }
        store->nudge(Section::details, Section::shelf, c.step);
        EXPECT_NEAR(store->weight(Section::details), c.details, 1e-12);
        EXPECT_NEAR(store->weight(Section::shelf), c.shelfAfter, 1e-12);
    }
}

TEST_F(ControlPanelTest, LayoutWriteCanonicalisesAndKeepsWeightsWhenEmpty)
{
    auto store = make(false);
    store->setWeight(Section::shelf, 1.7);
    // An empty visible list becomes details alone, while an empty set of weights means "leave
    // them", so the 1.7 set above survives.
    store->setLayout({true, {}, false, {}});
    EXPECT_TRUE(store->isOpen());
    EXPECT_EQ(names(store->visible()), "details");
    EXPECT_FALSE(store->isSplit());
    EXPECT_EQ(store->weight(Section::shelf), 1.7);

    // The sections are given in the wrong order on purpose, to show that reading the layout back
    // gives the canonical one.
    const ControlPanelStore::Layout wanted{false, {Section::operations, Section::details}, true,
                                           ControlPanelStore::equalWeights()};
    store->setLayout(wanted);
    const ControlPanelStore::Layout read = store->layout();
    EXPECT_EQ(names(read.visible), "details,operations");
    EXPECT_EQ(read.weights, ControlPanelStore::equalWeights());
    EXPECT_FALSE(read.isOpen);

    store->setVisible({Section::shelf});
    store->setWeight(Section::details, 3);
    // Restores the default pair, the split and equal weights, but leaves the open state alone: the
    // panel was closed by the layout above and stays closed.
    store->resetLayout();
    EXPECT_EQ(names(store->visible()), "details,shelf");
    EXPECT_TRUE(store->isSplit());
    EXPECT_EQ(store->weights(), ControlPanelStore::equalWeights());
    EXPECT_FALSE(store->isOpen());
}
