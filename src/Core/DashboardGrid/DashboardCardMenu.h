#pragma once

// The right-click menu of a dashboard card: what the card can do to files (the disk's Trash and the
// home folder on the disk card, the duplicates review, the oldest files first on the age card), then
// the layout entries every card has (edit the layout or finish editing, hide the card; the disk card
// cannot be hidden). `run` carries an entry out through the shared card actions, the edit state and
// the settings, so the menu and the other ways to the same action behave alike. Main thread. An
// unknown key or entry does nothing.

#include "Core/Index/IndexRecords.h"

#include <QList>
#include <QString>

namespace qm {

struct CardMenuEntry {
    QString id;       // openTrash, openHome, review, oldestFirst, edit, done, hide
    QString title;
    QString symbol;
    bool separatorBefore = false;
    bool operator==(const CardMenuEntry&) const = default;
};

class DashboardCardMenu {
public:
    // The menu of the piece `key`, with edit mode on or off.
    static QList<CardMenuEntry> entries(const QString& key, bool editing);
    // Carries out entry `id` of the menu of `key`; `volume` is the volume the dashboard is about and
    // `home` the user's home folder. False when the menu has no such entry.
    static bool run(const QString& key, const QString& id, const VolumeIdentity& volume, const QString& home);
};

} // namespace qm
