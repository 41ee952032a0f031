#pragma once

#include "App/CommandContext.h"
#include "App/ShellServices.h"
#include "Core/FolderView/FileActions.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

class QWindow;

namespace qm {

// The menu commands for the views: the menus with their items, each item's title and enabled
// state from the command context (and, for the file commands, from the file actions' own state, as
// the row menu reads it), and the keyboard shortcuts bound to the main window.
class MenuCommands : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QVariantList menus READ menus CONSTANT)
public:
    // What the application itself does for the commands that are not the browser's.
    struct AppActions {
        std::function<void()> checkForUpdates;
        std::function<bool()> canCheckForUpdates;
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void(const QUrl&)> openUrl;
    };

    // The file commands (trash, copy, cut, paste, rename, undo, redo, the shelf) run `files`, as the
    // row menu and the click router do.
    MenuCommands(const ShellServices& services, AppActions actions, FileActions& files = FileActions::shared(),
                 QObject* parent = nullptr);

    int revision() const { return m_revision; }
    const AppActions& appActions() const { return m_actions; }
    QVariantList menus() const;

    CommandInputs inputs() const;
    CommandContext context() const { return CommandContext::from(inputs()); }
    static FocusFacts focusFacts();

    Q_INVOKABLE bool isEnabled(const QString& key) const;
    Q_INVOKABLE QString title(const QString& key) const;
    Q_INVOKABLE QString shortcutText(const QString& key) const;
    // Runs the command when it is enabled; answers what it did.
    Route trigger(Command command);
    Q_INVOKABLE void trigger(const QString& key);

    // Every shortcut of the table, active while `window` (a Qt Quick window made by a QML engine)
    // has focus and its command can run: before each key is matched the shortcuts are enabled
    // afresh, so a key whose command would do nothing reaches the focused item. Answers whether
    // they could be bound.
    bool bindShortcuts(QWindow* window);
    // Whether `command` is enabled and routes somewhere in the current context.
    bool canRun(Command command) const;

    // The standard text actions on the focused text field or area.
    static bool sendTextAction(const QString& action);
    static bool insertSpace();

public Q_SLOTS:
    // The models changed: titles and enabled states are read again.
    void refresh();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void shortcutActivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(Route route, const QString& textAction);
    void enableShortcuts();
    // Whether the file action behind `command` runs now on the selection, as the row menu asks it
    // (FileActions::state); a command that is no file action, or that goes to a focused text field
    // or view, answers true.
    bool fileActionRuns(Command command, const FocusFacts& focus) const;

    const ShellServices& m_services;
    AppActions m_actions;
    FileActions& m_files;
    int m_revision = 0;
    QList<QPointer<QObject>> m_shortcuts;
};

} // namespace qm
