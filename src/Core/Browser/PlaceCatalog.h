#pragma once

#include "Core/Browser/Place.h"
#include "Platform/Volumes.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

// Where the browser's places come from: the home folder and the XDG user folders that exist, the
// internal volumes (the root file system and internal disks mounted under /mnt, /media or
// /run/media), the devices (mounted volumes on removable or USB disks, disk images and network
// file systems), and the pinned folders; plus the ordering rules of the library. Stateless; reads
// the disk and the mount table synchronously on the calling thread (the main thread at start-up
// and at every change of the mount table). An unreadable source gives no places, never an error.
class PlaceCatalog {
public:
    // The facts the catalogue reads, replaceable in tests. Empty members read the real system.
    struct Sources {
        std::function<QString()> home;
        std::function<QList<Volumes::Mount>()> mounts;
        // Whether a mount is on a removable or external disk or a disk image.
        std::function<bool(const Volumes::Mount&)> isRemovable;
        // A volume's label, empty when it has none.
        std::function<QString(const Volumes::Mount&)> label;
        // The image file behind a loop device, empty when none.
        std::function<QString(const Volumes::Mount&)> backingFile;
    };

    struct SpecialFolder {
        const char* title;
        int location;        // QStandardPaths::StandardLocation
        const char* symbol;
    };
    static const QList<SpecialFolder>& specialFolders();

    static QList<Place> systemPlaces(const Sources& sources);
    static QList<Place> systemVolumes(const Sources& sources);
    static QList<Place> externalVolumes(const Sources& sources);
    static bool isExternal(const Volumes::Mount& mount, const Sources& sources);
    static std::optional<QString> wellKnownSymbol(const QString& path, const Sources& sources);
    // The pinned folders that are still directories, as places.
    static QList<Place> loadPinned(const QStringList& paths, const Sources& sources);
    static Place pinnedPlace(const QString& path, const Sources& sources);
    // Places in the stored order; places the order does not name follow in their given order.
    static QList<Place> applyOrder(const QList<Place>& places, const QStringList& order);
    // The library after moving the place at `from` to `to` (a position in the shortened list,
    // clamped); none when nothing moves.
    static std::optional<QList<Place>> reordered(const QList<Place>& places, int from, int to);

    static QString resolved(const QString& path);
};

} // namespace qm
