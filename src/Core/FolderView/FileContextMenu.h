#pragma once

// The menu of file commands of one listed item (the clicked item). Some entries act on the clicked
// item alone, the others on its targets: the whole selection when the clicked item is selected with
// other items, else the clicked item. The menu keeps no state: entries() builds the entries from the
// browser and the services as they are now, and choose() works its targets out again when an entry
// is chosen.
//
// Every entry runs a FileActions action. An entry whose action cannot run now shows disabled with
// the action's reason; only the entries of features not built yet (player, copy queue, archives:
// their FolderViewServices slots unset) are left out. "Open in Default App" of a program asks first
// (see FileActions::open). Nothing goes through a shell.
//
// Main thread only. Failures are the called services' to report.

#include "Models/FileItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

class Browser;
class FileActions;

struct MenuEntry {
    QString key;               // what choose() takes; empty for a divider
    QString label;
    bool enabled = true;
    QString reason;            // why a disabled entry cannot run
    bool destructive = false;
    bool submenu = false;      // `children` are its entries (possibly only one)
    QList<MenuEntry> children;

    bool isDivider() const { return key.isEmpty() && !submenu; }
    static MenuEntry divider() { return {}; }
    bool operator==(const MenuEntry&) const = default;
};

class FileContextMenu {
public:
    explicit FileContextMenu(FileActions& actions);

    // Entry keys. Collections are "collection:<id>".
    static constexpr const char* play = "play";
    static constexpr const char* open = "open";
    static constexpr const char* quickLook = "quickLook";
    static constexpr const char* favorite = "favorite";
    static constexpr const char* addToCollection = "addToCollection"; // the submenu
    static constexpr const char* newCollection = "newCollection";
    static constexpr const char* removeFromCollection = "removeFromCollection";
    static constexpr const char* shelf = "shelf";
    static constexpr const char* copyQueue = "copyQueue";
    static constexpr const char* rename = "rename";
    static constexpr const char* extract = "extract";
    static constexpr const char* extractHere = "extractHere";
    static constexpr const char* extractTo = "extractTo";
    static constexpr const char* copy = "copy";
    static constexpr const char* paste = "paste";
    static constexpr const char* enclosingFolder = "enclosingFolder";
    static constexpr const char* showInFiles = "showInFiles";
    static constexpr const char* terminal = "terminal";
    static constexpr const char* copyPath = "copyPath"; // the submenu
    static constexpr const char* copyFullPath = "copyPath.path";
    static constexpr const char* copyRelativePath = "copyPath.relative";
    static constexpr const char* copyFilename = "copyPath.filename";
    static constexpr const char* reanalyzeBPM = "reanalyzeBPM";
    static constexpr const char* trash = "trash";
    static constexpr const char* deleteForGood = "deleteForGood"; // in place of "trash" in a Trash folder

    QList<MenuEntry> entries(const FileItem& item) const;
    void choose(const FileItem& item, const QString& key);

    // The number the counted labels show: the selection's size when the item is selected with others.
    int targetCount(const FileItem& item) const;
    QStringList targets(const FileItem& item) const;
    // The extractable archives among the targets, in order.
    QStringList archives(const FileItem& item) const;
    // "Path", "Relative Path" (below the shown folder's git root, else the shown folder), "Filename".
    QString relativePath(const FileItem& item) const;

private:
    bool everyTargetIn(const FileItem& item, const QStringList& paths) const;

    FileActions& m_actions;
    Browser& m_browser;
};

} // namespace qm
