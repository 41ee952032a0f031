/*
 * Turns the command table into menus, enabled states and key bindings, and carries the commands
 * out. Callers name a command by its key; the answer comes from inputs() and focusFacts() read
 * afresh, since both can change between two key presses. trigger() checks the table and the file
 * action, asks the table for a route and hands that to run(). canRun() makes the same checks
 * without acting, and the window's event filter uses it to switch the shortcuts on or off before a
 * key is matched. refresh() raises the revision so that views ask again.
 */
#include "App/MenuCommands.h"

#include "App/KeyWindowTracker.h"
#include "Views/Shell/Support.h"

#include <QAccessible>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>
#include <QWindow>

#include <algorithm>

namespace qm {

namespace {
// The types are matched by name because Qt keeps these classes private. inherits() also accepts
// derived types, so the text fields and text areas of Qt Quick Controls count.
QObject* focusedText()
{
    QObject* focus = QGuiApplication::focusObject();
    if (focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit")))
        return focus;
    return nullptr;
}

// A button, check box, switch or tab with the keyboard's focus: Space presses it, as such controls
// do on every desktop, so no window shortcut on a bare Space may take the key from it. An item of our
// own that presents itself as a button (a treemap block, the shelf switcher and its rows) counts too.
bool buttonHasFocus()
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // Check boxes, switches and tab buttons of Qt Quick Controls derive from this class, so one
    // test covers them.
    if (focus->inherits("QQuickAbstractButton"))
        return true;
    // The interface belongs to Qt's accessibility cache and must not be deleted here. It is null
    // for an object that has none.
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focus);
    return accessible && accessible->role() == QAccessible::Button;
}

bool takesBareSpace(const CommandSpec& spec)
{
    // The whole sequence is compared, so Ctrl+Space does not count as a bare Space.
    return std::any_of(spec.shortcuts.cbegin(), spec.shortcuts.cend(),
                       [](const QKeySequence& sequence) { return sequence == QKeySequence(Qt::Key_Space); });
}

QString menuTitle(MenuPlace place)
{
    // There is no default case, so the compiler can warn when a new place has no title here.
    switch (place) {
    case MenuPlace::Application: return MenuCommands::tr("Quillmoor");
    case MenuPlace::File: return MenuCommands::tr("File");
    case MenuPlace::Edit: return MenuCommands::tr("Edit");
    case MenuPlace::View: return MenuCommands::tr("View");
    case MenuPlace::Help: return MenuCommands::tr("Help");
    }
    return {};
}

template <typename F, typename... A>
void call(const F& hook, A&&... args)
{
    // An unset hook is skipped, as calling an empty std::function would throw.
    if (hook)
        hook(std::forward<A>(args)...);
}
} // namespace

// The services and the file actions are kept by reference and must outlive this object. Hooks put
// into the services later are therefore seen here, while the application's actions are moved in
// and stay as given.
MenuCommands::MenuCommands(const ShellServices& services, AppActions actions, FileActions& files, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_actions(std::move(actions))
    , m_files(files)
{
    connect(&KeyWindowTracker::shared(), &KeyWindowTracker::mainWindowIsKeyChanged, this, &MenuCommands::refresh);
    // Under a plain QCoreApplication there is no focus object to follow, so the cast fails and the
    // connection is left out.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::focusObjectChanged, this, &MenuCommands::refresh);
}

void MenuCommands::refresh()
{
    // QML cannot tell when the result of an invokable such as title() or isEnabled() changes. A
    // binding that also reads the revision is evaluated again when this number moves.
    ++m_revision;
    Q_EMIT changed();
}

// The order of the menus is the list of places below, and the order within a menu is that of the
// table. Items carry no title or enabled state, which views ask for by key; that is why the
// property can be constant.
QVariantList MenuCommands::menus() const
{
    QVariantList result;
    for (MenuPlace place : {MenuPlace::Application, MenuPlace::File, MenuPlace::Edit, MenuPlace::View, MenuPlace::Help}) {
        QVariantList items;
        for (const CommandSpec& spec : CommandTable::all()) {
            if (spec.menu != place)
                continue;
            items.append(QVariantMap{{QStringLiteral("key"), spec.key},
                                     {QStringLiteral("separatorBefore"), spec.separatorBefore}});
        }
        result.append(QVariantMap{{QStringLiteral("title"), menuTitle(place)}, {QStringLiteral("items"), items}});
    }
    return result;
}

CommandInputs MenuCommands::inputs() const
{
    CommandInputs in;
    if (m_services.readInputs)
        m_services.readInputs(in);
    // Set after the hook has run, so the tracker's answer wins over whatever the hook wrote.
    in.mainWindowIsKey = KeyWindowTracker::shared().mainWindowIsKey();
    return in;
}

// Whether a duplicate's copy has the focus is not filled in here; canRun() and trigger() add it,
// as it takes the services to know.
FocusFacts MenuCommands::focusFacts()
{
    FocusFacts facts;
    facts.textFocus = focusedText() != nullptr;
    if (!facts.textFocus) {
        // A focused view with a selection of its own ("canCopy" and a copy() method) copies that.
        QObject* focus = QGuiApplication::focusObject();
        // The exact signature without arguments is required because run() invokes that same method
        // for Route::CopyResponder.
        facts.responderCanCopy = focus && focus->property("canCopy").toBool()
            && focus->metaObject()->indexOfMethod("copy()") >= 0;
    }
    return facts;
}

bool MenuCommands::isEnabled(const QString& key) const
{
    const CommandSpec* spec = CommandTable::find(key);
    // An unknown key reads as disabled.
    if (!spec)
        return false;
    const CommandInputs in = inputs();
    const FocusFacts focus = focusFacts();
    // Without the hook, the command table is told that updates cannot be checked for.
    const bool canCheck = m_actions.canCheckForUpdates && m_actions.canCheckForUpdates();
    // Unlike canRun(), this does not ask for the route, so it says whether the item is enabled and
    // not whether triggering it would lead somewhere.
    return CommandTable::isEnabled(spec->command, CommandContext::from(in), in, focus.textFocus, canCheck)
           && fileActionRuns(spec->command, focus);
}

bool MenuCommands::fileActionRuns(Command command, const FocusFacts& focus) const
{
    // With the focus in a text field, the state of the selected files must not disable a command
    // such as Copy or Undo.
    if (focus.textFocus)
        return true;
    std::optional<FileAction> action;
    switch (command) {
    case Command::MoveToTrash: action = FileAction::trash; break;
    case Command::Undo: action = FileAction::undo; break;
    case Command::Redo: action = FileAction::redo; break;
    case Command::Cut: action = FileAction::cut; break;
    case Command::Copy:
        // When the focused view copies its own selection, no file action is set and the command
        // passes below.
        if (!focus.responderCanCopy)
            action = FileAction::copy;
        break;
    case Command::Paste:
    // Moving here also takes its files from the clipboard, so both commands ask for the state of
    // paste.
    case Command::MoveItemsHere: action = FileAction::paste; break;
    case Command::AddToShelf: action = FileAction::shelf; break;
    case Command::Rename: action = FileAction::rename; break;
    default: break;
    }
    // A command with no file action behind it is not held back here; the command table alone
    // decides.
    if (!action)
        return true;
    const QStringList selection = m_services.selectedPaths ? m_services.selectedPaths() : QStringList();
    return m_files.state(*action, selection).enabled;
}

QString MenuCommands::title(const QString& key) const
{
    const CommandSpec* spec = CommandTable::find(key);
    if (!spec)
        return {};
    const CommandInputs in = inputs();
    return CommandTable::title(spec->command, CommandContext::from(in), in);
}

QString MenuCommands::shortcutText(const QString& key) const
{
    const CommandSpec* spec = CommandTable::find(key);
    if (!spec || spec->shortcuts.isEmpty())
        return {};
    // A command may have several shortcuts and bindShortcuts() binds them all, but the menu shows
    // the first, in the platform's own notation.
    return spec->shortcuts.first().toString(QKeySequence::NativeText);
}

// Keep the checks in step with trigger(). If they differ, a shortcut may be enabled for a command
// that then does nothing, or be off for one that would run.
bool MenuCommands::canRun(Command command) const
{
    const CommandInputs in = inputs();
    const CommandContext context = CommandContext::from(in);
    FocusFacts focus = focusFacts();
    const bool canCheck = m_actions.canCheckForUpdates && m_actions.canCheckForUpdates();
    if (!CommandTable::isEnabled(command, context, in, focus.textFocus, canCheck) || !fileActionRuns(command, focus))
        return false;
    if (m_services.focusedDuplicateCopy)
        focus.focusedDuplicateCopy = in.showDuplicates && !m_services.focusedDuplicateCopy().isEmpty();
    // The table wants somewhere to put the text action, but here just the route matters.
    QString textAction;
    return CommandTable::route(command, context, in, focus, &textAction) != Route::Nothing;
}

Route MenuCommands::trigger(Command command)
{
    const CommandInputs in = inputs();
    const CommandContext context = CommandContext::from(in);
    FocusFacts focus = focusFacts();
    const bool canCheck = m_actions.canCheckForUpdates && m_actions.canCheckForUpdates();
    // A disabled item does nothing, and neither does its shortcut.
    if (!CommandTable::isEnabled(command, context, in, focus.textFocus, canCheck) || !fileActionRuns(command, focus))
        return Route::Nothing;
    if (m_services.focusedDuplicateCopy)
        focus.focusedDuplicateCopy = in.showDuplicates && !m_services.focusedDuplicateCopy().isEmpty();
    QString textAction;
    const Route route = CommandTable::route(command, context, in, focus, &textAction);
    run(route, textAction);
    // Running a command can change titles and enabled states, so views are told to read them
    // again, even when the route was Nothing.
    refresh();
    return route;
}

void MenuCommands::trigger(const QString& key)
{
    if (const CommandSpec* spec = CommandTable::find(key))
        trigger(spec->command);
}

void MenuCommands::run(Route route, const QString& textAction)
{
    const ShellServices& s = m_services;
    // Read when a route needs it, so routes that do not act on files never ask for the selection.
    const auto selection = [&] { return s.selectedPaths ? s.selectedPaths() : QStringList(); };
    // Commands on the selection do nothing when it is empty.
    const auto onSelection = [&](const std::function<void(const QStringList&)>& hook) {
        const QStringList paths = selection();
        if (!paths.isEmpty())
            call(hook, paths);
    };
    switch (route) {
    case Route::Nothing: break;
    case Route::SendText: sendTextAction(textAction); break;
    case Route::InsertSpace: insertSpace(); break;
    case Route::CheckForUpdates: call(m_actions.checkForUpdates); break;
    case Route::StartTour: call(s.startTour); break;
    case Route::OpenContactPage: call(m_actions.openUrl, Support::contactPageURL()); break;
    case Route::OpenWebsite: call(m_actions.openUrl, Support::websiteURL()); break;
    case Route::RequestTrash: onSelection([this](const QStringList& paths) { m_files.trash(paths); }); break;
    case Route::UndoRecord: m_files.undo(); break;
    case Route::RedoRecord: m_files.redo(); break;
    case Route::CopyResponder:
        // The focus is asked for again here; if nothing has it any more, the copy is dropped.
        if (QObject* focus = QGuiApplication::focusObject())
            QMetaObject::invokeMethod(focus, "copy");
        break;
    case Route::CopySelectedFiles: onSelection([this](const QStringList& paths) { m_files.copy(paths); }); break;
    case Route::CutSelectedFiles: onSelection([this](const QStringList& paths) { m_files.cut(paths); }); break;
    // The flag is what separates the two: false pastes and true moves the files here.
    case Route::PasteFiles: m_files.paste(std::nullopt, false); break;
    case Route::MoveFilesHere: m_files.paste(std::nullopt, true); break;
    case Route::MarkAllDuplicates: call(s.markAllDuplicates); break;
    case Route::SelectAllVisible: call(s.selectAllVisible); break;
    case Route::ToggleCommandCenter: call(s.toggleCommandCenter); break;
    case Route::ToggleControlPanel: call(s.toggleControlPanel); break;
    case Route::FindDuplicates:
        // The dashboard is brought up before the scan starts.
        call(s.showDashboard);
        call(s.startDuplicateScan);
        break;
    case Route::ToggleShelf: call(s.toggleShelf); break;
    case Route::ToggleOperations: call(s.toggleOperations); break;
    // These two pass the selection on even when it is empty, unlike the routes that use
    // onSelection.
    case Route::AddToShelf: m_files.toggleShelf(selection()); break;
    case Route::AddToCopyQueue: call(s.addToCopyQueue, selection()); break;
    case Route::PickFromCopyQueue: call(s.pickFromCopyQueue); break;
    case Route::Rename: onSelection([this](const QStringList& paths) { m_files.rename(paths); }); break;
    case Route::GoBack: call(s.goBack); break;
    case Route::GoForward: call(s.goForward); break;
    case Route::GoUp: call(s.goUp); break;
    case Route::PreviewFocusedCopy: {
        const QString path = s.focusedDuplicateCopy ? s.focusedDuplicateCopy() : QString();
        // Playback toggles in three cases: no copy has the focus, there is no preview hook, or the
        // hook answers false for the path.
        if (!path.isEmpty() && s.preview && s.preview(path))
            break;
        call(s.togglePlayback);   // no file record for the copy: the player toggles instead
        break;
    }
    case Route::TogglePlayback: call(s.togglePlayback); break;
    case Route::OpenSettings: call(m_actions.openSettings); break;
    case Route::Quit: call(m_actions.quit); break;
    }
}

bool MenuCommands::bindShortcuts(QWindow* window)
{
    // Old bindings go first, so binding again does not leave two shortcuts on one key, which Qt
    // would treat as ambiguous. Those that died with their window are null by now.
    for (const auto& shortcut : m_shortcuts)
        delete shortcut.data();
    m_shortcuts.clear();
    auto* quick = qobject_cast<QQuickWindow*>(window);
    // qmlEngine() is null for a window that was not made by QML, and then nothing can be bound.
    QQmlEngine* engine = quick ? qmlEngine(quick) : nullptr;
    if (!engine)
        return false;
    // Qt Quick's own Shortcut: under the widget application a QShortcut on a Qt Quick window never
    // fires, since the widgets' shortcut matcher only knows widget windows.
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Quillmoor/Shell/CommandShortcut.qml")));
    for (const CommandSpec& spec : CommandTable::all()) {
        if (spec.shortcuts.isEmpty())
            continue;
        QVariantList sequences;
        // The portable form reads back the same under any language, unlike the native text shown
        // in menus.
        for (const QKeySequence& sequence : spec.shortcuts)
            sequences.append(sequence.toString(QKeySequence::PortableText));
        // Creation is split in two so that the parent, the keys and the command are in place
        // before the shortcut completes and registers itself.
        QObject* shortcut = component.beginCreate(engine->rootContext());
        if (!shortcut) {
            qWarning("%s", qPrintable(component.errorString()));
            return false;
        }
        // The shortcut belongs to the window its parent item is in.
        shortcut->setParent(quick->contentItem());
        shortcut->setProperty("sequences", sequences);
        shortcut->setProperty("commandKey", spec.key);
        component.completeCreate();
        // Connected by name, since the object's type exists in QML and is plain QObject here.
        connect(shortcut, SIGNAL(activated()), this, SLOT(shortcutActivated()));
        m_shortcuts.append(shortcut);
    }
    // The window sees each key's shortcut override before the shortcuts are matched.
    quick->installEventFilter(this);
    enableShortcuts();
    return true;
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on untouched; it merely serves as the moment just before matching. One
    // key press thus runs canRun() for the bound commands, and with it the readInputs hook, which
    // should stay cheap.
    if (event->type() == QEvent::ShortcutOverride)
        enableShortcuts();
    return QObject::eventFilter(watched, event);
}

void MenuCommands::enableShortcuts()
{
    const bool buttonFocus = buttonHasFocus();
    for (const QPointer<QObject>& shortcut : std::as_const(m_shortcuts)) {
        // A shortcut belongs to the window's content item and becomes null here once that is
        // destroyed.
        if (!shortcut)
            continue;
        const CommandSpec* spec = CommandTable::find(shortcut->property("commandKey").toString());
        // The menu item stays as it is; only the key goes to the focused control.
        const bool keyForControl = spec && buttonFocus && takesBareSpace(*spec);
        // If Space is bound and a check box has the focus, the shortcut is disabled and the key
        // reaches the check box. Once the focus moves on, the next key press enables it again if
        // its command can run.
        shortcut->setProperty("enabled", spec && !keyForControl && canRun(spec->command));
    }
}

void MenuCommands::shortcutActivated()
{
    // One slot serves all the shortcuts, and the property set in bindShortcuts() tells which
    // command is meant. trigger() checks again whether it may run.
    if (QObject* shortcut = sender())
        trigger(shortcut->property("commandKey").toString());
}

bool MenuCommands::sendTextAction(const QString& action)
{
    QObject* text = focusedText();
    if (!text)
        return false;
    static const QHash<QString, const char*> methods = {
        {QStringLiteral("undo:"), "undo"},   {QStringLiteral("redo:"), "redo"},
        {QStringLiteral("cut:"), "cut"},     {QStringLiteral("copy:"), "copy"},
        {QStringLiteral("paste:"), "paste"}, {QStringLiteral("selectAll:"), "selectAll"},
    };
    // invokeMethod() answers false when the item has no such method, and that becomes the result.
    if (const auto it = methods.find(action); it != methods.end())
        return QMetaObject::invokeMethod(text, it.value());
    if (action == QLatin1String("deleteToBeginningOfLine:")) {
        const int cursor = text->property("cursorPosition").toInt();
        const QString before = text->property("text").toString().left(cursor);
        // With the text "ab\ncdef" and the cursor at 5, the last line break before it is at 2, so
        // the line starts at 3 and characters 3 and 4 are removed. Without a line break
        // lastIndexOf() gives -1 and the line starts at 0.
        const int lineStart = int(before.lastIndexOf(QLatin1Char('\n'))) + 1;
        return QMetaObject::invokeMethod(text, "remove", Q_ARG(int, lineStart), Q_ARG(int, cursor));
    }
    return false;
}

bool MenuCommands::insertSpace()
{
    QObject* text = focusedText();
    if (!text || text->property("readOnly").toBool())
        return false;
    const int start = text->property("selectionStart").toInt();
    const int end = text->property("selectionEnd").toInt();
    // A selection is replaced, as it would be by typing.
    if (end > start)
        QMetaObject::invokeMethod(text, "remove", Q_ARG(int, start), Q_ARG(int, end));
    // Read after the removal, which moves the cursor. With 2 to 5 selected and the cursor at 5, it
    // is now at 2, and the space goes there.
    const int cursor = text->property("cursorPosition").toInt();
    return QMetaObject::invokeMethod(text, "insert", Q_ARG(int, cursor), Q_ARG(QString, QStringLiteral(" ")));
}

} // namespace qm

#include "moc_MenuCommands.cpp"
