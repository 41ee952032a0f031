#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

// The texts of the main window's questions: the confirmation before files go to the Trash and the
// question asked when an extraction meets existing items. Built from fixed pieces around the
// inserted name, count or size. Pure functions; any thread.
struct RootPrompts {
    // Where the window is when the Trash is asked for.
    enum class Place { folder, favorites, collection };

    // "Move “name” to the Trash?" for one item, "Move 3 items to the Trash?" otherwise.
    static QString trashPrompt(const QStringList& paths);
    // The explanation, by where the window is (a collection wins over the favourites flag).
    static QString trashMessageBody(Place place);
    // The body alone below the large-move threshold (`bytes` absent); else "These add up to
    // <size>. " before it, the size in the file style of the chosen units.
    static QString trashMessage(std::optional<qint64> bytes, Place place);
    static Place placeOf(bool collectionActive, bool favoritesView);
    // The size a Trash request carries: present when the total reaches the large-move threshold
    // (the setting in MiB times 1,048,576), absent below it.
    static std::optional<qint64> largeMoveBytes(qint64 total, int thresholdMiB);

    // "“name” already exists." for one conflicting item, "%1 items already exist." for more,
    // empty for none.
    static QString conflictPrompt(const QStringList& conflicts);
    // What each answer does, naming the folder the contents land in; empty with no conflict.
    static QString conflictMessage(const QStringList& conflicts, const QString& container);
};

} // namespace qm
