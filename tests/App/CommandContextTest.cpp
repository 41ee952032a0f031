/*
 * Checks how a set of command inputs decides whether a command is enabled, which route it takes
 * and what title it shows. The CommandContext tests start from the inputs of ready(), change a
 * field or two and ask CommandTable through small helpers, which derive the context anew from the
 * same inputs on each call, so the two cannot drift apart. Enabled state and route are tested
 * separately, because a command may stay enabled and still route to nothing. The last test needs
 * no inputs: it walks the command table itself for key clashes and unwanted keys.
 */
#include "App/CommandContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {
// The main window in front, first run done, a folder with a selection.
CommandInputs ready()
{
    // Fields not set here keep their defaults. A command added to kGatedByCanAct that depends on a
    // further input needs that input set here too, or the blocking test stops at its first check.
    CommandInputs in;
    in.contentBlocked = false;
    in.mainWindowIsKey = true;
    in.hasSelection = true;
    in.canReceiveFiles = true;
    in.copyQueueHasEntries = true;
    return in;
}

// Each of these must be enabled under ready() and disabled by every blocking state. CommandCenter
// is left out because an open palette keeps it enabled, so it is checked on its own.
const std::vector<Command> kGatedByCanAct = {
    Command::ShowProductTour, Command::MoveItemsHere, Command::ControlPanel, Command::FindDuplicates,
    Command::Shelf,           Command::Operations,    Command::Back,         Command::Forward,
    Command::EnclosingFolder, Command::PlayPause,     Command::MoveToTrash,  Command::AddToShelf,
    Command::AddToCopyQueue,  Command::Rename,        Command::PasteFromCopyQueue,
};
// These stay enabled even in a blocked window. For Copy, Paste and SelectAll the route alone then
// keeps them from acting on files.
const std::vector<Command> kAlways = {Command::ContactSupport, Command::Website, Command::Undo, Command::Redo,
                                      Command::Copy,           Command::Paste,   Command::SelectAll};

// The last argument is fixed at true; a check that needs it false calls CommandTable directly, as
// the one for CheckForUpdates does.
bool enabled(Command c, const CommandInputs& in, bool text = false)
{
    return CommandTable::isEnabled(c, CommandContext::from(in), in, text, true);
}
// `action` receives the name of the text action when the route is SendText; callers that compare
// only the route leave it null.
Route route(Command c, const CommandInputs& in, FocusFacts focus = {}, QString* action = nullptr)
{
    return CommandTable::route(c, CommandContext::from(in), in, focus, action);
}
} // namespace

TEST(CommandContext, BlockingStatesDisableEveryGatedCommand)
{
    struct Case {
        const char* name;
        std::function<void(CommandInputs&)> change;
        bool paletteStillEnabled;
    };
    // Each change touches a single field, so every blocking state is shown to be enough by itself.
    const std::vector<Case> cases = {
        {"first-run layer or tour", [](CommandInputs& in) { in.contentBlocked = true; }, false},
        {"a sheet, question or prompt", [](CommandInputs& in) { in.modal = true; }, false},
        {"settings window is key", [](CommandInputs& in) { in.mainWindowIsKey = false; }, false},
        {"palette open", [](CommandInputs& in) { in.commandCenterShown = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandInputs in = ready();
        // Proves the commands were on before the change; otherwise one that was off all along
        // would pass the check below.
        for (Command command : kGatedByCanAct)
            ASSERT_TRUE(enabled(command, in)) << int(command);
        c.change(in);
        // Space over the preview sheet is the sheet's own key (it closes it): no command stays on.
        for (Command command : kGatedByCanAct)
            EXPECT_FALSE(enabled(command, in)) << int(command);
        for (Command command : kAlways)
            EXPECT_TRUE(enabled(command, in)) << int(command);
        EXPECT_EQ(enabled(Command::CommandCenter, in), c.paletteStillEnabled);
        // The route has to agree with the enabled state: over an open palette the command still
        // toggles it, in the other three states it must not.
        EXPECT_EQ(route(Command::CommandCenter, in) == Route::ToggleCommandCenter, c.paletteStillEnabled);
        // Actions re-test their condition: nothing happens on files.
        EXPECT_EQ(route(Command::Paste, in), Route::Nothing);
        EXPECT_EQ(route(Command::SelectAll, in), Route::Nothing);
        EXPECT_EQ(route(Command::PlayPause, in), Route::Nothing);
        EXPECT_EQ(route(Command::Copy, in), Route::Nothing);
    }
}

TEST(CommandContext, RoutesUnderFocusAndPanes)
{
    struct Case {
        const char* name;
        Command command;
        std::function<void(CommandInputs&)> change;
        FocusFacts focus;
        Route expected;
        const char* textAction = "";
    };
    const auto none = [](CommandInputs&) {};
    const auto dashboard = [](CommandInputs& in) { in.showStorage = true; };
    const auto duplicates = [](CommandInputs& in) { in.showDuplicates = true; };
    // The three flags go by position: text focus, a focused view that handles copying itself, a
    // focused duplicate copy. Swapped flags would still compile.
    const FocusFacts text{true, false, false};
    // Rows for one command show which condition wins. ready() has a selection, yet Copy with text
    // focus gives SendText with "copy:", without focus CopySelectedFiles, and on the dashboard
    // Nothing, although the selection is still set.
    const std::vector<Case> cases = {
        {"space in a text field types a space", Command::PlayPause, none, text, Route::InsertSpace},
        {"space toggles playback", Command::PlayPause, none, {}, Route::TogglePlayback},
        {"space previews the focused copy", Command::PlayPause, duplicates, {false, false, true}, Route::PreviewFocusedCopy},
        {"space in duplicates without focus", Command::PlayPause, duplicates, {}, Route::TogglePlayback},
        {"copy in text", Command::Copy, none, text, Route::SendText, "copy:"},
        {"copy by a focused view", Command::Copy, dashboard, {false, true, false}, Route::CopyResponder},
        {"copy selected files", Command::Copy, none, {}, Route::CopySelectedFiles},
        {"copy on the dashboard puts no files", Command::Copy, dashboard, {}, Route::Nothing},
        {"trash in text deletes to line start", Command::MoveToTrash, none, text, Route::SendText, "deleteToBeginningOfLine:"},
        {"trash the selection", Command::MoveToTrash, none, {}, Route::RequestTrash},
        {"trash on the dashboard", Command::MoveToTrash, dashboard, {}, Route::Nothing},
        {"rename in text does nothing", Command::Rename, none, text, Route::Nothing},
        {"rename on the dashboard", Command::Rename, dashboard, {}, Route::Nothing},
        {"add to shelf on the dashboard", Command::AddToShelf, dashboard, {}, Route::Nothing},
        {"select all in duplicates marks copies", Command::SelectAll, duplicates, {}, Route::MarkAllDuplicates},
        {"select all on the dashboard", Command::SelectAll, dashboard, {}, Route::Nothing},
        {"select all in a folder", Command::SelectAll, none, {}, Route::SelectAllVisible},
        {"select all in text", Command::SelectAll, none, text, Route::SendText, "selectAll:"},
        {"undo in text", Command::Undo, none, text, Route::SendText, "undo:"},
        {"undo without a record", Command::Undo, none, {}, Route::Nothing},
        {"undo with a record", Command::Undo, [](CommandInputs& in) { in.undoTitle = "Undo Move"; }, {}, Route::UndoRecord},
        {"cut without text cuts the selected files", Command::Cut, none, {}, Route::CutSelectedFiles},
        {"cut on the dashboard cuts nothing", Command::Cut, dashboard, {}, Route::Nothing},
        {"move items here in text", Command::MoveItemsHere, none, text, Route::Nothing},
        {"back with text focus still navigates", Command::Back, none, text, Route::GoBack},
        {"find duplicates", Command::FindDuplicates, none, text, Route::FindDuplicates},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandInputs in = ready();
        c.change(in);
        QString action;
        EXPECT_EQ(route(c.command, in, c.focus, &action), c.expected);
        // Compared for every row, so a route other than SendText must also leave the action at the
        // field's default.
        EXPECT_EQ(action, QString::fromLatin1(c.textAction));
    }
}

TEST(CommandContext, EnabledStatesOfConditionalItems)
{
    CommandInputs in = ready();
    EXPECT_TRUE(enabled(Command::Cut, in)) << "files are cut like text";
    EXPECT_TRUE(enabled(Command::Cut, in, true));
    in.hasSelection = false;
    // With neither a selection nor text there is nothing to cut.
    EXPECT_FALSE(enabled(Command::Cut, in));
    in = ready();

    in.canReceiveFiles = false;   // favourites view or a collection
    // The copy queue still has entries here, so the refusal comes from the destination alone; the
    // next check turns the two around.
    EXPECT_FALSE(enabled(Command::PasteFromCopyQueue, in));
    in = ready();
    in.copyQueueHasEntries = false;
    EXPECT_FALSE(enabled(Command::PasteFromCopyQueue, in));

    in = ready();
    in.hasSelection = false;
    EXPECT_FALSE(enabled(Command::MoveToTrash, in));
    // Same inputs as the line above: losing the selection turns off the trash command but not
    // navigation.
    EXPECT_TRUE(enabled(Command::Back, in));

    EXPECT_FALSE(CommandTable::isEnabled(Command::CheckForUpdates, CommandContext::from(in), in, false, false));
}

TEST(CommandContext, UndoTitlesFollowTheOfferedRecord)
{
    CommandInputs in = ready();
    in.undoTitle = QStringLiteral("Undo Move to Trash");
    in.redoTitle = QStringLiteral("Redo Rename");
    EXPECT_EQ(CommandTable::title(Command::Undo, CommandContext::from(in), in), "Undo Move to Trash");
    EXPECT_EQ(CommandTable::title(Command::Redo, CommandContext::from(in), in), "Redo Rename");
    // Both record titles are still set in the inputs, so the fallback comes from the context and
    // not from a missing record.
    in.commandCenterShown = true;   // no canAct: the plain titles
    EXPECT_EQ(CommandTable::title(Command::Undo, CommandContext::from(in), in), "Undo");
    EXPECT_EQ(CommandTable::title(Command::Redo, CommandContext::from(in), in), "Redo");
}

TEST(CommandTable, ShortcutsAreUniqueAndUseCtrl)
{
    QList<QKeySequence> seen;
    for (const CommandSpec& spec : CommandTable::all()) {
        // Compares addresses, so find() must return the table's own entry; two specs sharing a key
        // would fail for one of them.
        EXPECT_EQ(CommandTable::find(spec.key), &spec);
        for (const QKeySequence& key : spec.shortcuts) {
            // `seen` runs across all commands, so a key used twice fails whether one command or
            // two list it.
            EXPECT_FALSE(seen.contains(key)) << key.toString().toStdString();
            EXPECT_FALSE(key[0].keyboardModifiers() & Qt::MetaModifier);
            seen.append(key);
        }
    }
    EXPECT_EQ(CommandTable::spec(Command::CommandCenter).shortcuts.first(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(CommandTable::spec(Command::PlayPause).shortcuts.first(), QKeySequence(Qt::Key_Space));
    // The menus show the first key of each: the keys of Linux file managers.
    EXPECT_EQ(CommandTable::spec(Command::MoveToTrash).shortcuts.first(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(CommandTable::spec(Command::Back).shortcuts.first(), QKeySequence(Qt::ALT | Qt::Key_Left));
    EXPECT_EQ(CommandTable::spec(Command::Forward).shortcuts.first(), QKeySequence(Qt::ALT | Qt::Key_Right));
    EXPECT_EQ(CommandTable::spec(Command::EnclosingFolder).shortcuts.first(), QKeySequence(Qt::ALT | Qt::Key_Up));
    // Goes over every collected key, so brackets are ruled out as second shortcuts too, not just
    // as the first ones checked above.
    for (const QKeySequence& key : seen) {
        const Qt::Key k = key[0].key();
        EXPECT_NE(k, Qt::Key_BracketLeft) << key.toString().toStdString();
        EXPECT_NE(k, Qt::Key_BracketRight) << key.toString().toStdString();
    }
}
