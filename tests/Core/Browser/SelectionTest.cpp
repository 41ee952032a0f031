/*
 * Opens a browser on an empty temporary folder, fills it with six made-up rows and checks how
 * clicks, arrow keys and select-all change three separate pieces of state: the set of selected
 * paths, the focused path and the anchor a range is measured from. ClicksAndKeys replays short
 * lists of actions and compares all three at the end of each list. DerivedAnswers then checks what
 * is worked out from that state, such as action targets, the row order of selected paths and what
 * remains under a filter or an empty list.
 */
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace browsertest;
using qm::Browser;

namespace {

// Rows W, A, B, C, D, E in this order (sorted by name).
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        browser = openBrowser(qmtest::makeTempDir(QStringLiteral("sel")), settings);
        // Sorted by size so that W leads, as in the worked examples.
        browser->setSort(qm::SortField::size);
        QList<qm::FileItem> sized;
        int size = 0;
        // W gets size 1 and E gets 6, so the smallest-first order is W, A, B, C, D, E. "First row"
        // and "last row" in the cases below rest on these sizes.
        for (const char* name : {"W", "A", "B", "C", "D", "E"})
            sized.append(file(QString::fromLatin1(name), ++size));
        browser->setItems(sized);
    }
    // Built without the size its listed twin has, so a click made with it works only because rows
    // are matched by path.
    qm::FileItem row(const char* name) const { return file(QString::fromLatin1(name)); }
    QString id(const char* name) const { return QStringLiteral("/f/") + QLatin1String(name); }
    QSet<QString> ids(std::initializer_list<const char*> list) const
    {
        QSet<QString> out;
        for (const char* name : list)
            out.insert(id(name));
        return out;
    }

    TestSettings settings;
    // Members are destroyed in reverse order, so the browser goes before the settings it was
    // opened with.
    std::unique_ptr<Browser> browser;
};

enum class Act { click, shift, command, up, down, shiftUp, shiftDown, all };

// The row is read only for click, shift and command; the keyboard steps and select-all leave it
// nullptr.
struct Step {
    Act act;
    const char* row;
};

} // namespace

TEST_F(Selection, ClicksAndKeys)
{
    const struct {
        const char* title;
        QList<Step> steps;
        // Copying an initializer_list does not copy its elements. They live here as long as the
        // cases array does, so moving the cases into a copying container would leave this
        // dangling.
        std::initializer_list<const char*> selected;
        const char* focus;  // nullptr: none
        const char* anchor; // nullptr: none
    } cases[] = {
        {"plain click replaces", {{Act::click, "A"}, {Act::click, "B"}}, {"B"}, "B", "B"},
        {"shift-click selects a range", {{Act::click, "A"}, {Act::shift, "D"}}, {"A", "B", "C", "D"}, "D", "A"},
        {"a second shift-click shrinks from the anchor",
         {{Act::click, "A"}, {Act::shift, "D"}, {Act::shift, "B"}}, {"A", "B"}, "B", "A"},
        {"command-click toggles and anchors",
         {{Act::command, "B"}, {Act::command, "B"}}, {}, nullptr, "B"},
        {"shift-click after a toggle extends from the toggled row",
         {{Act::command, "B"}, {Act::command, "B"}, {Act::shift, "E"}}, {"B", "C", "D", "E"}, "E", "B"},
        {"shift-click with nothing selected is a plain click", {{Act::shift, "C"}}, {"C"}, "C", "C"},
        {"down with nothing selected takes the first row", {{Act::down, nullptr}}, {"W"}, "W", "W"},
        {"up with nothing selected takes the last row", {{Act::up, nullptr}}, {"E"}, "E", "E"},
        {"down on the last row stays", {{Act::click, "E"}, {Act::down, nullptr}}, {"E"}, "E", "E"},
        {"shift-down grows the range away from the anchor",
         {{Act::click, "A"}, {Act::shift, "D"}, {Act::shiftDown, nullptr}}, {"A", "B", "C", "D", "E"}, "E", "A"},
        {"shift-up then shrinks it again",
         {{Act::click, "A"}, {Act::shift, "D"}, {Act::shiftDown, nullptr}, {Act::shiftUp, nullptr}},
         {"A", "B", "C", "D"}, "D", "A"},
        {"shift-up with the anchor at the bottom grows upwards",
         {{Act::click, "D"}, {Act::shift, "A"}, {Act::shiftUp, nullptr}}, {"W", "A", "B", "C", "D"}, "W", "D"},
        {"select all focuses the first row", {{Act::click, "C"}, {Act::all, nullptr}},
         {"W", "A", "B", "C", "D", "E"}, "W", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Start each case with no selection, focus or anchor, as a fresh window would.
        browser->pick(file(QStringLiteral("nowhere"), 0, qm::FileKind::other, QStringLiteral("/elsewhere")));
        // The fixture is set up once for the whole table, not per case, so an anchor left by one
        // case would change what a shift-click does in the next.
        browser->setSelection(std::nullopt);
        for (const Step& step : c.steps) {
            switch (step.act) {
            case Act::click: browser->select(row(step.row), false, false); break;
            case Act::shift: browser->select(row(step.row), true, false); break;
            case Act::command: browser->select(row(step.row), false, true); break;
            case Act::up: browser->moveSelection(-1, false); break;
            case Act::down: browser->moveSelection(1, false); break;
            case Act::shiftUp: browser->moveSelection(-1, true); break;
            case Act::shiftDown: browser->moveSelection(1, true); break;
            case Act::all: browser->selectAllVisible(); break;
            }
        }
        EXPECT_EQ(browser->selected(), ids(c.selected));
        // Focus and anchor are checked apart because they can part ways: toggling B on and off
        // leaves no focus, yet B stays the anchor.
        EXPECT_EQ(browser->selection(), c.focus ? std::optional<QString>(id(c.focus)) : std::nullopt);
        EXPECT_EQ(browser->selectionAnchor(), c.anchor ? std::optional<QString>(id(c.anchor)) : std::nullopt);
        EXPECT_EQ(browser->hasSelection(), c.selected.size() > 0);
    }
}

TEST_F(Selection, DerivedAnswers)
{
    browser->select(row("B"), false, false);
    browser->select(row("D"), false, true);
    browser->select(row("A"), false, true);
    // The clicks came in the order B, D, A, but the answer follows the rows.
    EXPECT_EQ(browser->selectedURLs(), (QStringList{id("A"), id("B"), id("D")})); // row order
    // E is not selected, so an action on it concerns E alone; D is selected, so an action on it
    // takes in the whole selection.
    EXPECT_EQ(browser->actionTargets(row("E")), QStringList{id("E")});
    EXPECT_EQ(browser->actionTargets(row("D")), (QStringList{id("A"), id("B"), id("D")}));

    // A shelf record that is not listed becomes the focus without a selection.
    const qm::FileItem shelf = file(QStringLiteral("far.txt"), 0, qm::FileKind::document, QStringLiteral("/shelf"));
    browser->setShelfPick(shelf);
    browser->pick(shelf);
    EXPECT_FALSE(browser->hasSelection());
    ASSERT_TRUE(browser->selectedItem());
    EXPECT_EQ(browser->selectedItem()->path, shelf.path);
    EXPECT_EQ(browser->selectedItems().size(), 1);

    // A filter hides a selected row without unselecting it.
    browser->select(row("C"), false, false);
    browser->setQuery(QStringLiteral("W"));
    EXPECT_TRUE(browser->selected().contains(id("C")));
    EXPECT_TRUE(browser->selectedItems().isEmpty());
    // selectedItems() looks at the visible rows and is empty here, while selectedItem() still
    // finds the focused C.
    ASSERT_TRUE(browser->selectedItem()); // still found among the listed records
    browser->setQuery(QString());
    EXPECT_EQ(browser->selectedItems().size(), 1);

    // C is still selected at this point, so both the set and the focus have to be gone after the
    // list is emptied and select-all finds no rows.
    browser->setItems({});
    browser->selectAllVisible();
    EXPECT_FALSE(browser->hasSelection());
    EXPECT_FALSE(browser->selection());
}
