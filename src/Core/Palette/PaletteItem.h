#pragma once

// One row of the command palette, whatever source built it (a command, a dashboard card, a place, a
// project, a collection or a file-name hit), and the sections rows are listed under. A value; built
// and run on the main thread. `run` must not be called on a disabled item.

#include <QString>

#include <functional>
#include <optional>

namespace qm {

struct PaletteItem {
    enum class Group { action = 0, dashboard = 1, place = 2, collection = 3, file = 4 };

    QString id;                       // unique within one list; the row's identity
    QString title;                    // matched first
    std::optional<QString> subtitle;  // matched at a lower rank
    QString keywords;                 // other words a person may type for it, never shown; matched as the subtitle
    QString symbol;                   // icon name
    Group group = Group::action;
    QString tint;                     // icon colour while highlighted
    bool enabled = true;
    std::function<void()> run;

    // The section heading of a group ("Actions", "Dashboard", "Library", "Collections", "Files").
    static QString groupTitle(Group group);
    // The group of a raw value 0...4; none outside.
    static std::optional<Group> groupFromRaw(int raw);
};

} // namespace qm
