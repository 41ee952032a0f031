#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

namespace qm {

// The observable state the menu commands read, gathered from the models each time it is needed.
struct CommandInputs {
    // What shows over the window, as the window's presenter answers (WindowPresenter): its
    // blocksContent(), isModal() and whether the palette is queued.
    bool contentBlocked = true;          // the first-run layer or the tour holds the whole window
    bool modal = false;                  // a sheet, question, prompt or editor locks the window
    bool commandCenterShown = false;     // the palette is open
    bool mainWindowIsKey = false;
    bool showStorage = false;
    bool showDuplicates = false;
    bool hasSelection = false;
    bool canReceiveFiles = false;
    bool copyQueueHasEntries = false;
    QString undoTitle;                   // title of the offered undo record; empty when none
    QString redoTitle;
};

// Whether the main window is in front and free to act on files.
struct CommandContext {
    bool appBlocked = true;
    bool modal = false;
    bool commandCenterShown = false;
    bool mainWindowIsKey = false;
    bool dashboardOrDuplicates = false;

    static CommandContext from(const CommandInputs& inputs);

    bool canAct() const;
    // The palette's own command ignores the palette being open, so it can close it.
    bool paletteCondition() const;
    bool selectionCondition(const CommandInputs& inputs) const;
};

enum class Command {
    CheckForUpdates,
    ShowProductTour,
    ContactSupport,
    Website,
    MoveToTrash,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    MoveItemsHere,
    SelectAll,
    CommandCenter,
    ControlPanel,
    FindDuplicates,
    Shelf,
    Operations,
    AddToShelf,
    AddToCopyQueue,
    PasteFromCopyQueue,
    Rename,
    Back,
    Forward,
    EnclosingFolder,
    PlayPause,
    OpenSettings,
    Quit,
};

enum class MenuPlace { Application, File, Edit, View, Help };

struct CommandSpec {
    Command command;
    MenuPlace menu;
    QString key;                      // stable identifier used by the views ("moveToTrash")
    QString title;
    QList<QKeySequence> shortcuts;    // the first one is shown in the menu
    bool separatorBefore = false;
};

// What running a command does under the current context and text focus.
enum class Route {
    Nothing,
    SendText,            // hand the standard text action to the focused text (see textAction)
    InsertSpace,
    CheckForUpdates,
    StartTour,
    OpenContactPage,
    OpenWebsite,
    RequestTrash,
    UndoRecord,
    RedoRecord,
    CopyResponder,       // a focused view copies its own selection
    CopySelectedFiles,
    CutSelectedFiles,
    PasteFiles,
    MoveFilesHere,
    MarkAllDuplicates,
    SelectAllVisible,
    ToggleCommandCenter,
    ToggleControlPanel,
    FindDuplicates,
    ToggleShelf,
    ToggleOperations,
    AddToShelf,
    AddToCopyQueue,
    PickFromCopyQueue,
    Rename,
    GoBack,
    GoForward,
    GoUp,
    PreviewFocusedCopy,  // the duplicates review's focused copy goes to the preview
    TogglePlayback,
    OpenSettings,
    Quit,
};

// Focus facts read at the moment a command runs; they are not part of the context.
struct FocusFacts {
    bool textFocus = false;              // a text field or text area has keyboard focus
    bool responderCanCopy = false;       // another focused view can copy its own selection
    bool focusedDuplicateCopy = false;   // the duplicates review has a focused copy
};

class CommandTable {
public:
    static const std::vector<CommandSpec>& all();
    static const CommandSpec& spec(Command command);
    static const CommandSpec* find(const QString& key);

    // The item's enabled state; a disabled item and its shortcut do nothing.
    static bool isEnabled(Command command, const CommandContext& context, const CommandInputs& inputs,
                          bool textFocus, bool canCheckForUpdates);
    // The item's title (Undo and Redo follow the offered record while canAct holds).
    static QString title(Command command, const CommandContext& context, const CommandInputs& inputs);
    // The decision of an enabled command. `textAction` receives the standard text action's name.
    static Route route(Command command, const CommandContext& context, const CommandInputs& inputs,
                       const FocusFacts& focus, QString* textAction = nullptr);
};

} // namespace qm
