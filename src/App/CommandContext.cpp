/*
 * Decides, without carrying anything out, which menu commands are available, what they are called
 * and what running them means. A caller gathers CommandInputs, condenses them with
 * CommandContext::from(), and passes both to CommandTable along with the focus facts. isEnabled()
 * and title() serve the menu item, and route() names the action for the caller to perform. Apart
 * from the table, which is built once on first use, no state is kept, so answers are only as fresh
 * as the inputs.
 */
#include "App/CommandContext.h"

#include <QCoreApplication>

namespace qm {

// Takes a snapshot: later changes to the inputs do not reach the context, so build a new one
// whenever they change.
CommandContext CommandContext::from(const CommandInputs& in)
{
    CommandContext c;
    c.appBlocked = in.contentBlocked;
    c.modal = in.modal;
    c.commandCenterShown = in.commandCenterShown;
    c.mainWindowIsKey = in.mainWindowIsKey;
    c.dashboardOrDuplicates = in.showStorage || in.showDuplicates;
    return c;
}

// One layer over the window is enough to hold back file commands. A default-constructed context is
// blocked and not key, so it answers false until it has been filled.
bool CommandContext::canAct() const
{
    return mainWindowIsKey && !appBlocked && !modal && !commandCenterShown;
}

// Differs from canAct() only in leaving out commandCenterShown: with the palette open and nothing
// else in the way, this is true and canAct() is false.
bool CommandContext::paletteCondition() const
{
    return mainWindowIsKey && !appBlocked && !modal;
}

// The selection is read from the inputs and the rest from this context, so pass the same inputs
// the context was built from. A selection does not count while storage or duplicates are shown.
bool CommandContext::selectionCondition(const CommandInputs& inputs) const
{
    return canAct() && inputs.hasSelection && !dashboardOrDuplicates;
}

namespace {
// The context name "Commands" is part of the lookup key, so translation files must list these
// texts under it; otherwise the English text is returned.
QString commandContextText(const char* text) { return QCoreApplication::translate("Commands", text); }

QList<QKeySequence> keys(std::initializer_list<QKeySequence> list) { return QList<QKeySequence>(list); }

// Each row gives command, menu, key, title and shortcuts; a trailing true asks for a separator
// before the item, and {} means no shortcut. Every Command value needs a row here, because spec()
// has no answer for a missing one. Where there are two shortcuts, order matters: Redo shows
// Ctrl+Shift+Z and also takes Ctrl+Y.
std::vector<CommandSpec> makeTable()
{
    using C = Command;
    using M = MenuPlace;
    const auto ctrl = Qt::CTRL;
    const auto shift = Qt::SHIFT;
    const auto alt = Qt::ALT;
    return {
        {C::CheckForUpdates, M::Application, QStringLiteral("checkForUpdates"), commandContextText("Check for Updates…"), {}},
        {C::OpenSettings, M::Application, QStringLiteral("settings"), commandContextText("Settings…"),
         keys({QKeySequence(ctrl | Qt::Key_Comma)})},
        {C::Quit, M::Application, QStringLiteral("quit"), commandContextText("Quit Quillmoor"),
         keys({QKeySequence(ctrl | Qt::Key_Q)}), true},
        {C::MoveToTrash, M::File, QStringLiteral("moveToTrash"), commandContextText("Move to Trash"),
         keys({QKeySequence(Qt::Key_Delete)})},
        {C::Undo, M::Edit, QStringLiteral("undo"), commandContextText("Undo"), keys({QKeySequence(ctrl | Qt::Key_Z)})},
        {C::Redo, M::Edit, QStringLiteral("redo"), commandContextText("Redo"),
         keys({QKeySequence(ctrl | shift | Qt::Key_Z), QKeySequence(ctrl | Qt::Key_Y)})},
        {C::Cut, M::Edit, QStringLiteral("cut"), commandContextText("Cut"), keys({QKeySequence(ctrl | Qt::Key_X)}), true},
        {C::Copy, M::Edit, QStringLiteral("copy"), commandContextText("Copy"), keys({QKeySequence(ctrl | Qt::Key_C)})},
        {C::Paste, M::Edit, QStringLiteral("paste"), commandContextText("Paste"), keys({QKeySequence(ctrl | Qt::Key_V)})},
        {C::MoveItemsHere, M::Edit, QStringLiteral("moveItemsHere"), commandContextText("Move Items Here"),
         keys({QKeySequence(ctrl | alt | Qt::Key_V)})},
        {C::SelectAll, M::Edit, QStringLiteral("selectAll"), commandContextText("Select All"),
         keys({QKeySequence(ctrl | Qt::Key_A)}), true},
        {C::CommandCenter, M::View, QStringLiteral("commandCenter"), commandContextText("Command Center"),
         keys({QKeySequence(ctrl | Qt::Key_K)})},
        {C::ControlPanel, M::View, QStringLiteral("controlPanel"), commandContextText("Control Panel"),
         keys({QKeySequence(ctrl | alt | Qt::Key_I)})},
        {C::FindDuplicates, M::View, QStringLiteral("findDuplicates"), commandContextText("Find Duplicates…"),
         keys({QKeySequence(ctrl | shift | Qt::Key_D)})},
        {C::Shelf, M::View, QStringLiteral("shelf"), commandContextText("Shelf"), keys({QKeySequence(ctrl | shift | Qt::Key_S)})},
        {C::Operations, M::View, QStringLiteral("operations"), commandContextText("Operations"),
         keys({QKeySequence(ctrl | shift | Qt::Key_O)})},
        {C::AddToShelf, M::View, QStringLiteral("addToShelf"), commandContextText("Add Selection to Shelf"),
         keys({QKeySequence(ctrl | Qt::Key_D)})},
        {C::AddToCopyQueue, M::View, QStringLiteral("addToCopyQueue"), commandContextText("Add Selection to Copy Queue"),
         keys({QKeySequence(ctrl | shift | Qt::Key_C)})},
        {C::PasteFromCopyQueue, M::View, QStringLiteral("pasteFromCopyQueue"), commandContextText("Paste from Copy Queue…"),
         keys({QKeySequence(ctrl | shift | Qt::Key_V)})},
        {C::Rename, M::View, QStringLiteral("rename"), commandContextText("Rename…"), keys({QKeySequence(ctrl | shift | Qt::Key_R)})},
        {C::Back, M::View, QStringLiteral("back"), commandContextText("Back"),
         keys({QKeySequence(alt | Qt::Key_Left)}), true},
        {C::Forward, M::View, QStringLiteral("forward"), commandContextText("Forward"),
         keys({QKeySequence(alt | Qt::Key_Right)})},
        {C::EnclosingFolder, M::View, QStringLiteral("enclosingFolder"), commandContextText("Enclosing Folder"),
         keys({QKeySequence(alt | Qt::Key_Up)})},
        {C::PlayPause, M::View, QStringLiteral("playPause"), commandContextText("Play / Pause"), keys({QKeySequence(Qt::Key_Space)}),
         true},
        {C::ShowProductTour, M::Help, QStringLiteral("productTour"), commandContextText("Show Product Tour"), {}},
        {C::ContactSupport, M::Help, QStringLiteral("contactSupport"), commandContextText("Contact Quillmoor Support…"), {}, true},
        {C::Website, M::Help, QStringLiteral("website"), commandContextText("Quillmoor Website"), {}},
    };
}
} // namespace

const std::vector<CommandSpec>& CommandTable::all()
{
    // Titles are translated when this is first reached and then kept, so the application's
    // translator has to be installed before the first use of the table.
    static const std::vector<CommandSpec> table = makeTable();
    return table;
}

const CommandSpec& CommandTable::spec(Command command)
{
    for (const CommandSpec& s : all())
        if (s.command == command)
            return s;
    // Reaching this point is undefined behaviour, not a recoverable error: a command added to the
    // enum must get its row in makeTable() at the same time.
    Q_UNREACHABLE();
}

// Keys are compared exactly, including case. The pointer refers into the static table, so it stays
// valid until exit and must not be deleted; an unknown key gives null.
const CommandSpec* CommandTable::find(const QString& key)
{
    for (const CommandSpec& s : all())
        if (s.key == key)
            return &s;
    return nullptr;
}

// Answers for the menu item only; route() applies its own conditions again when the command runs.
// The two must be kept in step, or an enabled item ends in Route::Nothing.
bool CommandTable::isEnabled(Command command, const CommandContext& c, const CommandInputs& in, bool textFocus,
                             bool canCheckForUpdates)
{
    switch (command) {
    case Command::CheckForUpdates:
        return canCheckForUpdates;
    case Command::ContactSupport:
    case Command::Website:
    // The editing commands stay enabled whatever the context, because they may be meant for a
    // focused text field, even one in a sheet that makes canAct() false. route() then picks text,
    // files or nothing.
    case Command::Undo:
    case Command::Redo:
    case Command::Copy:
    case Command::Paste:
    case Command::SelectAll:
    case Command::OpenSettings:
    case Command::Quit:
        return true;
    case Command::Cut:
        // Unlike Copy, Cut needs something to work on: either focused text or a file selection
        // that may be acted on.
        return textFocus || c.selectionCondition(in);
    case Command::MoveToTrash:
    case Command::AddToShelf:
    case Command::AddToCopyQueue:
    case Command::Rename:
        return c.selectionCondition(in);
    case Command::CommandCenter:
        return c.paletteCondition();
    case Command::PasteFromCopyQueue:
        // An empty queue, or a place that cannot receive files, disables the item even when the
        // window is free to act. route() repeats the same test.
        return c.canAct() && in.copyQueueHasEntries && in.canReceiveFiles;
    case Command::ShowProductTour:
    case Command::MoveItemsHere:
    case Command::ControlPanel:
    case Command::FindDuplicates:
    case Command::Shelf:
    case Command::Operations:
    case Command::Back:
    case Command::Forward:
    case Command::EnclosingFolder:
    case Command::PlayPause:
        return c.canAct();
    }
    // The switch has no default, so a compiler can warn about a command left out of it; such a
    // command would be disabled.
    return false;
}

QString CommandTable::title(Command command, const CommandContext& c, const CommandInputs& in)
{
    // The record's own title is used only while the command could act on it. With a sheet open, or
    // with no record offered, the item falls back to the plain title from the table.
    if (command == Command::Undo && c.canAct() && !in.undoTitle.isEmpty())
        return in.undoTitle;
    if (command == Command::Redo && c.canAct() && !in.redoTitle.isEmpty())
        return in.redoTitle;
    return spec(command).title;
}

// For commands that also have a meaning in text, the text test comes before canAct(). With a sheet
// open and its text field focused, Undo therefore gives SendText with "undo:", though canAct() is
// false. Without text focus the same call gives Nothing.
Route CommandTable::route(Command command, const CommandContext& c, const CommandInputs& in, const FocusFacts& focus,
                          QString* textAction)
{
    // Writes the action name only on the SendText path and only if the caller passed a pointer; on
    // other routes the caller's string is left untouched.
    const auto send = [&](const char* action) {
        if (textAction)
            *textAction = QString::fromLatin1(action);
        return Route::SendText;
    };
    const bool text = focus.textFocus;
    switch (command) {
    case Command::CheckForUpdates:
        return Route::CheckForUpdates;
    case Command::OpenSettings:
        return Route::OpenSettings;
    case Command::Quit:
        return Route::Quit;
    case Command::ShowProductTour:
        return c.canAct() ? Route::StartTour : Route::Nothing;
    case Command::ContactSupport:
        return Route::OpenContactPage;
    case Command::Website:
        return Route::OpenWebsite;
    case Command::MoveToTrash:
        // Text focus takes the command away from the files, so the key pressed while typing does
        // not send the selected files to the trash.
        if (text)
            return send("deleteToBeginningOfLine:");
        return c.selectionCondition(in) ? Route::RequestTrash : Route::Nothing;
    case Command::Undo:
        if (text)
            return send("undo:");
        // An empty title stands for no offered record, so there is nothing to undo even when the
        // window can act.
        return c.canAct() && !in.undoTitle.isEmpty() ? Route::UndoRecord : Route::Nothing;
    case Command::Redo:
        if (text)
            return send("redo:");
        return c.canAct() && !in.redoTitle.isEmpty() ? Route::RedoRecord : Route::Nothing;
    case Command::Cut:
        // Files are cut as on every Linux desktop: a paste then moves them.
        if (text)
            return send("cut:");
        // hasSelection is not tested here; isEnabled() does that for Cut, so ask it first.
        return c.canAct() && !c.dashboardOrDuplicates ? Route::CutSelectedFiles : Route::Nothing;
    case Command::Copy:
        if (text)
            return send("copy:");
        // Asked before canAct(), so a focused view can copy its own selection even when file
        // commands are held back. The file route below does not test hasSelection, and Copy is
        // always enabled, so CopySelectedFiles can be returned with nothing selected.
        if (focus.responderCanCopy)
            return Route::CopyResponder;
        return c.canAct() && !c.dashboardOrDuplicates ? Route::CopySelectedFiles : Route::Nothing;
    case Command::Paste:
        if (text)
            return send("paste:");
        return c.canAct() ? Route::PasteFiles : Route::Nothing;
    case Command::MoveItemsHere:
        // Has no text counterpart, so text focus yields Nothing rather than a text action. The
        // shelf, copy queue and rename commands below follow the same rule.
        return !text && c.canAct() ? Route::MoveFilesHere : Route::Nothing;
    case Command::SelectAll:
        if (text)
            return send("selectAll:");
        if (!c.canAct())
            return Route::Nothing;
        // Duplicates are tested before storage, so if both flags are set the copies are marked.
        // Storage alone has nothing to select, and the file list is reached only when neither is
        // shown.
        if (in.showDuplicates)
            return Route::MarkAllDuplicates;
        if (in.showStorage)
            return Route::Nothing;
        return Route::SelectAllVisible;
    case Command::CommandCenter:
        return c.paletteCondition() ? Route::ToggleCommandCenter : Route::Nothing;
    case Command::ControlPanel:
        return c.canAct() ? Route::ToggleControlPanel : Route::Nothing;
    case Command::FindDuplicates:
        return c.canAct() ? Route::FindDuplicates : Route::Nothing;
    case Command::Shelf:
        return c.canAct() ? Route::ToggleShelf : Route::Nothing;
    case Command::Operations:
        return c.canAct() ? Route::ToggleOperations : Route::Nothing;
    case Command::AddToShelf:
        return !text && c.selectionCondition(in) ? Route::AddToShelf : Route::Nothing;
    case Command::AddToCopyQueue:
        return !text && c.selectionCondition(in) ? Route::AddToCopyQueue : Route::Nothing;
    case Command::PasteFromCopyQueue:
        return c.canAct() && in.copyQueueHasEntries && in.canReceiveFiles ? Route::PickFromCopyQueue
                                                                           : Route::Nothing;
    case Command::Rename:
        return !text && c.selectionCondition(in) ? Route::Rename : Route::Nothing;
    case Command::Back:
        return c.canAct() ? Route::GoBack : Route::Nothing;
    case Command::Forward:
        return c.canAct() ? Route::GoForward : Route::Nothing;
    case Command::EnclosingFolder:
        return c.canAct() ? Route::GoUp : Route::Nothing;
    case Command::PlayPause:
        // Space is also a character, so the order matters. With text focus the shortcut has taken
        // the key press, and InsertSpace gives the character back. Next, a focused copy in the
        // duplicates review is previewed; only then does Space control playback.
        if (!c.canAct())
            return Route::Nothing;
        if (text)
            return Route::InsertSpace;
        if (in.showDuplicates && focus.focusedDuplicateCopy)
            return Route::PreviewFocusedCopy;
        return Route::TogglePlayback;
    }
    return Route::Nothing;
}

} // namespace qm
