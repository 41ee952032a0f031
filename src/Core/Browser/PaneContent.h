#pragma once

#include <QString>

namespace qm {

// What the window's main pane shows: the listing of the browser's folder, the storage dashboard, the
// duplicates review (in the dashboard's place), the favourites or one collection. One value, so the
// pane can never be two of these at once; the history's stops carry it. A plain value, any thread.
struct PaneContent {
    enum class Kind { folder, dashboard, duplicates, favorites, collection };
    Kind kind = Kind::folder;
    QString collection; // the collection's id when `kind` is collection, else empty

    static PaneContent folder() { return {}; }
    static PaneContent dashboard() { return {Kind::dashboard, {}}; }
    static PaneContent duplicates() { return {Kind::duplicates, {}}; }
    static PaneContent favorites() { return {Kind::favorites, {}}; }
    static PaneContent collectionOf(const QString& id) { return {Kind::collection, id}; }

    // The dashboard's slot is in front (the dashboard itself or the duplicates review).
    bool isStorage() const { return kind == Kind::dashboard || kind == Kind::duplicates; }
    // A listing gathered from many folders rather than one folder's.
    bool isGathered() const { return kind == Kind::favorites || kind == Kind::collection; }
    bool operator==(const PaneContent&) const = default;
};

} // namespace qm
