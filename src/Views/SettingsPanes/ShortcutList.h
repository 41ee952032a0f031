#pragma once

// What the Keyboard Shortcuts pane lists: every key the program answers to, grouped by where it
// applies, in a fixed order of groups and lines. The keys are never written here by hand:
// - the menu commands' keys come from the program's command table, which the application hands over
//   once at start (`setCommands`); a command with a key that the placement below does not name is
//   listed all the same, at the end of "Everywhere", under its menu title;
// - the folder view's own keys (F2, Backspace, Ctrl+H, Return) are the row-key router's, kept here
//   as key sequences so the pane and the test that presses them read the same value;
// - the mouse gestures and the Command Center's keys are fixed words.
// A line's key caps are the sequences' native texts ("Ctrl+Shift+Z"), so they read as the desktop
// writes keys. Main thread for the model; `entries` is a pure function of the commands given.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// One menu command with its keys, as the command table holds it.
struct BoundCommand {
    QString key;                     // the table's identifier ("moveToTrash")
    QString title;                   // its menu title
    QList<QKeySequence> shortcuts;   // the first is the menu's
};

struct ShortcutEntry {
    enum class Source { command, rowKey, gesture };
    Source source = Source::gesture;
    QString id;                      // the command's key, or the line's own name
    QString group;                   // English group title (a translation key)
    QString action;                  // English action text (a translation key)
    QList<QKeySequence> sequences;   // the keys (commands and row keys); empty for gestures
    QStringList caps;                // what the key caps read
};

class ShortcutList : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ title, lines: [{ id, caps: [text], action }] }] in the pane's order, translated.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)

public:
    explicit ShortcutList(QObject* parent = nullptr);

    // The command table's commands; the application calls this once before the settings window.
    static void setCommands(QList<BoundCommand> commands);
    static const QList<BoundCommand>& commands();

    // Every line, in order, for `commands` (untranslated).
    static QList<ShortcutEntry> entries(const QList<BoundCommand>& commands);
    static QList<ShortcutEntry> entries() { return entries(commands()); }
    // The command keys the placement names (each must be a command of the table).
    static QStringList placedCommands();
    // The group titles in order of first appearance.
    static QStringList groupTitles(const QList<ShortcutEntry>& entries);
    // A key sequence as its cap reads ("Ctrl+Shift+Z"; "Delete" rather than "Del").
    static QString capText(const QKeySequence& sequence);

    QVariantList groups() const;

Q_SIGNALS:
    void groupsChanged();
};

} // namespace qm
