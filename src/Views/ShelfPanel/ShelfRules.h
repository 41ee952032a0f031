#pragma once

// The shelf views' decisions as plain functions, so tables test them without a window: a row's
// folder line, whether a shelf may be deleted, the editor's name rules, the action bar's states and
// the answer the shelf's drop targets give. Pure; any thread; nothing fails.

#include <QString>

namespace qm::ShelfRules {

// The name of the folder holding `path`: its last component, "/" for an entry of the root.
QString folderLine(const QString& path);

// The last shelf is never deleted from the switcher.
inline bool canDelete(int shelves) { return shelves > 1; }

// The editor's name with white space and line breaks trimmed from both ends (inner spaces stay).
QString trimmedName(const QString& typed);
inline bool canSave(const QString& typed) { return !trimmedName(typed).isEmpty(); }
// The text whose colour previews a shelf of that name: the trimmed name, "Shelf" while it is empty.
QString tintKey(const QString& typed);

// The action bar.
struct ActionBar {
    bool enabled = false;       // the whole bar: the shelf has files
    bool moveCopy = false;      // "Move here" and "Copy here": a folder is shown
    QString destination;        // "Destination: Projects", or why there is none
    QString tooltip;            // of Move and Copy when disabled
    bool operator==(const ActionBar&) const = default;
};
ActionBar actionBar(int items, bool canReceiveFiles, const QString& location);
QString cannotReceiveText();

// The shelf's drop targets (the Shelf tab, the section, the landing strip) take a drop only of local
// files and only while there is a shelf to put them on; they then answer a copy, so the source never
// deletes what it handed over.
inline bool takesDrop(int localFiles, bool hasShelf) { return localFiles > 0 && hasShelf; }

} // namespace qm::ShelfRules
