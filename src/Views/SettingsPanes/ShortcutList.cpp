#include "ShortcutList.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace qm {

namespace {

QList<BoundCommand>& shortcutListCommands()
{
    static QList<BoundCommand> commands;
    return commands;
}

// Where a line goes and what it says. `id` names a command of the table for command lines.
struct ShortcutPlacement {
    ShortcutEntry::Source source;
    const char* id;
    const char* group;
    const char* action;
    QKeySequence rowKey;       // the row-key router's key (row keys only)
    const char* gesture;       // the gesture's words (gestures only)
};

const char* const kEverywhere = QT_TRANSLATE_NOOP("ShortcutList", "Everywhere");
const char* const kFiles = QT_TRANSLATE_NOOP("ShortcutList", "Files");
const char* const kNavigation = QT_TRANSLATE_NOOP("ShortcutList", "Navigation");
const char* const kPlayback = QT_TRANSLATE_NOOP("ShortcutList", "Playback");
const char* const kCommandCenter = QT_TRANSLATE_NOOP("ShortcutList", "Command Center");

const QList<ShortcutPlacement>& shortcutListPlacements()
{
    using S = ShortcutEntry::Source;
    static const QList<ShortcutPlacement> table = {
        {S::command, "commandCenter", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Command Center"), {}, nullptr},
        {S::command, "settings", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Settings"), {}, nullptr},
        {S::command, "controlPanel", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Show or hide the control panel"), {}, nullptr},
        {S::command, "shelf", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Show or hide the Shelf"), {}, nullptr},
        {S::command, "operations", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Show or hide Operations"), {}, nullptr},
        {S::command, "findDuplicates", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Find Duplicates…"), {}, nullptr},
        {S::command, "quit", kEverywhere, QT_TRANSLATE_NOOP("ShortcutList", "Quit Quillmoor"), {}, nullptr},

        {S::command, "addToShelf", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Add the selection to the Shelf"), {}, nullptr},
        {S::command, "addToCopyQueue", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Add Selection to Copy Queue"), {}, nullptr},
        {S::command, "pasteFromCopyQueue", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Paste from Copy Queue…"), {}, nullptr},
        {S::command, "moveToTrash", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Move to Trash"), {}, nullptr},
        {S::command, "undo", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Undo"), {}, nullptr},
        {S::command, "redo", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Redo"), {}, nullptr},
        {S::command, "rename", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Rename the selection"), {}, nullptr},
        {S::rowKey, "renameInPlace", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Rename the selected item in place"),
         QKeySequence(Qt::Key_F2), nullptr},
        {S::rowKey, "open", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Open the selection"), QKeySequence(Qt::Key_Return), nullptr},
        {S::command, "selectAll", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Select everything in the folder"), {}, nullptr},
        {S::command, "cut", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Cut"), {}, nullptr},
        {S::command, "copy", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Copy"), {}, nullptr},
        {S::command, "paste", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Paste"), {}, nullptr},
        {S::command, "moveItemsHere", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Move the copied items here"), {}, nullptr},
        {S::rowKey, "showHidden", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Show or hide hidden files"),
         QKeySequence(Qt::CTRL | Qt::Key_H), nullptr},
        {S::gesture, "click", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Select"), {}, QT_TRANSLATE_NOOP("ShortcutList", "Click")},
        {S::gesture, "ctrlClick", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Add to or remove from the selection"), {},
         QT_TRANSLATE_NOOP("ShortcutList", "Ctrl-click")},
        {S::gesture, "shiftClick", kFiles, QT_TRANSLATE_NOOP("ShortcutList", "Select the range"), {},
         QT_TRANSLATE_NOOP("ShortcutList", "Shift-click")},

        {S::command, "back", kNavigation, QT_TRANSLATE_NOOP("ShortcutList", "Back"), {}, nullptr},
        {S::rowKey, "backspace", kNavigation, QT_TRANSLATE_NOOP("ShortcutList", "Back, in the folder"),
         QKeySequence(Qt::Key_Backspace), nullptr},
        {S::command, "forward", kNavigation, QT_TRANSLATE_NOOP("ShortcutList", "Forward"), {}, nullptr},
        {S::command, "enclosingFolder", kNavigation, QT_TRANSLATE_NOOP("ShortcutList", "Enclosing folder"), {}, nullptr},

        {S::command, "playPause", kPlayback, QT_TRANSLATE_NOOP("ShortcutList", "Play or pause"), {}, nullptr},

        {S::gesture, "paletteMove", kCommandCenter, QT_TRANSLATE_NOOP("ShortcutList", "Move through the Command Center"), {},
         "\u2191 \u2193"},
        {S::gesture, "paletteRun", kCommandCenter, QT_TRANSLATE_NOOP("ShortcutList", "Run the highlighted command"), {},
         QT_TRANSLATE_NOOP("ShortcutList", "Return")},
        {S::gesture, "paletteClose", kCommandCenter, QT_TRANSLATE_NOOP("ShortcutList", "Close the Command Center"), {},
         QT_TRANSLATE_NOOP("ShortcutList", "Esc")},
    };
    return table;
}

QString shortcutListText(const QString& text)
{
    return QCoreApplication::translate("ShortcutList", text.toUtf8().constData());
}

} // namespace

ShortcutList::ShortcutList(QObject* parent) : QObject(parent) {}

void ShortcutList::setCommands(QList<BoundCommand> commands) { shortcutListCommands() = std::move(commands); }

const QList<BoundCommand>& ShortcutList::commands() { return shortcutListCommands(); }

QString ShortcutList::capText(const QKeySequence& sequence)
{
    QString text = sequence.toString(QKeySequence::NativeText);
    // The desktop's keyboards print "Delete" on the key; Qt's short form reads as a typo.
    if (text == QLatin1String("Del") || text.endsWith(QLatin1String("+Del")))
        text += QStringLiteral("ete");
    return text;
}

QList<ShortcutEntry> ShortcutList::entries(const QList<BoundCommand>& commands)
{
    const auto find = [&commands](const QString& key) -> const BoundCommand* {
        for (const BoundCommand& command : commands)
            if (command.key == key)
                return &command;
        return nullptr;
    };
    QList<ShortcutEntry> out;
    QStringList placed;
    for (const ShortcutPlacement& p : shortcutListPlacements()) {
        ShortcutEntry entry;
        entry.source = p.source;
        entry.id = QString::fromLatin1(p.id);
        entry.group = QString::fromLatin1(p.group);
        entry.action = QString::fromUtf8(p.action);
        switch (p.source) {
        case ShortcutEntry::Source::command: {
            placed.append(entry.id);
            const BoundCommand* command = find(entry.id);
            if (!command || command->shortcuts.isEmpty())
                continue;   // a command without a key (or gone from the table) has no line
            entry.sequences = command->shortcuts;
            break;
        }
        case ShortcutEntry::Source::rowKey:
            entry.sequences = {p.rowKey};
            break;
        case ShortcutEntry::Source::gesture:
            entry.caps = {QString::fromUtf8(p.gesture)};
            break;
        }
        for (const QKeySequence& sequence : std::as_const(entry.sequences))
            entry.caps.append(capText(sequence));
        out.append(entry);
    }
    // A command given a key that the placement above does not know yet still shows, at the end of
    // the first group, under its menu title.
    qsizetype at = 0;
    while (at < out.size() && out[at].group == QLatin1String(kEverywhere))
        ++at;
    for (const BoundCommand& command : commands) {
        if (command.shortcuts.isEmpty() || placed.contains(command.key))
            continue;
        ShortcutEntry entry;
        entry.source = ShortcutEntry::Source::command;
        entry.id = command.key;
        entry.group = QString::fromLatin1(kEverywhere);
        entry.action = command.title;
        entry.sequences = command.shortcuts;
        for (const QKeySequence& sequence : command.shortcuts)
            entry.caps.append(capText(sequence));
        out.insert(at++, entry);
    }
    return out;
}

QStringList ShortcutList::placedCommands()
{
    QStringList keys;
    for (const ShortcutPlacement& p : shortcutListPlacements())
        if (p.source == ShortcutEntry::Source::command)
            keys.append(QString::fromLatin1(p.id));
    return keys;
}

QStringList ShortcutList::groupTitles(const QList<ShortcutEntry>& entries)
{
    QStringList titles;
    for (const ShortcutEntry& entry : entries)
        if (!titles.contains(entry.group))
            titles.append(entry.group);
    return titles;
}

QVariantList ShortcutList::groups() const
{
    const QList<ShortcutEntry> all = entries();
    QVariantList result;
    for (const QString& title : groupTitles(all)) {
        QVariantList lines;
        for (const ShortcutEntry& entry : all) {
            if (entry.group != title)
                continue;
            QStringList caps;
            for (const QString& cap : entry.caps)
                caps.append(entry.source == ShortcutEntry::Source::gesture ? shortcutListText(cap) : cap);
            // A command placed by the table above has its own words; one it does not know keeps
            // the menu's title, translated already.
            const bool known = entry.source != ShortcutEntry::Source::command
                               || std::any_of(shortcutListPlacements().begin(), shortcutListPlacements().end(),
                                              [&entry](const ShortcutPlacement& p) { return entry.id == QLatin1String(p.id); });
            lines.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                     {QStringLiteral("caps"), caps},
                                     {QStringLiteral("action"), known ? shortcutListText(entry.action) : entry.action}});
        }
        result.append(QVariantMap{{QStringLiteral("title"), shortcutListText(title)}, {QStringLiteral("lines"), lines}});
    }
    return result;
}

} // namespace qm

#include "moc_ShortcutList.cpp"
