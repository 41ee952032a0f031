#pragma once

// What the palette lists besides its ranking: the fixed catalogue of commands and the items of the
// other sources (places, projects, collections, dashboard entries, file hits), built afresh from a
// plain reading of the window's state (`PaletteInputs`) on every rebuild. Titles, subtitles and the
// enabled flag come from that reading; running an item hands its id to one `run` hook, which the
// application's wiring turns into the neighbour's operation, working its targets out again at run
// time (the selection, the location). Pure; main thread (the hook runs there). Nothing fails: an
// empty hook makes every item do nothing.

#include "Core/Palette/PaletteItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qm {

struct PaletteInputs {
    // -- the window
    bool showStorage = false;
    bool showDuplicates = false;
    QString location;
    QStringList selection;                 // the browser's selected paths, in order
    int favorites = 0;
    bool showHidden = false;
    int hiddenHere = 0;                    // hidden items in the current folder
    bool gridMode = false;
    // -- panels and stores
    bool controlPanelOpen = false;
    bool shelfShowing = false;
    bool operationsShowing = false;
    std::optional<int> shelfCount;         // paths on the active shelf; none without one
    int copyQueueCount = 0;
    QStringList archivesInSelection;       // the extractable ones among `selection`, in order
    // -- desktop and player
    QString terminalName;
    bool pasteboardHasFiles = false;
    QString lastIndexedLabel;
    std::optional<QString> playing;        // the player's current item's name; none when nothing is loaded
    bool isPlaying = false;
    // -- history
    QString undoTitle;                     // "Undo Move" ...; empty with nothing to undo
    bool canRedo = false;
    bool canGoBack = false;
    bool canGoForward = false;

    struct PlaceInput { QString id, name, url, symbol; bool isVolume = false, isPinned = false; };
    struct ProjectInput { QString path, name, kind, kindLabel, activity; };
    struct CollectionInput { QString id, name, symbol; int count = 0; };
    struct DashboardInput { QString id, piece, title, category, figure, symbol; };
    // `foldedName`: the last part of the path folded for matching, when the reader made it once for
    // many readings (empty: folded as matched).
    struct FileInput { QString path; QString kind; QString foldedName = {}; };
    QList<PlaceInput> places;
    QList<ProjectInput> projects;
    QList<CollectionInput> collections;
    QList<DashboardInput> dashboard;
    QList<FileInput> indexFiles;           // the index's notable then sizable files
    // Whether a listed file is still there, asked only of the files a query matches: the lists are
    // the last measure of their folders, and a file moved away since is not offered. Unset: all are.
    std::function<bool(const QString& path)> present;

    // Neither the dashboard nor the duplicates review is the main pane.
    bool listIsFront() const { return !showStorage && !showDuplicates; }
};

// One file-name hit of the search: its path, its name and its kind's raw value.
struct PaletteFileHit {
    QString path;
    QString name;
    QString kind;
    bool operator==(const PaletteFileHit&) const = default;
};

class PaletteCatalogue {
public:
    using Run = std::function<void(const QString& id)>;

    // Tints: the accent, the secondary text colour, or a category colour "#RRGGBB" toned by the view.
    static constexpr const char* accentTint = "accent";
    static constexpr const char* secondaryTint = "secondary";

    static constexpr int projectCap = 20;
    static constexpr int indexFileCap = 8;
    static constexpr int fileCap = 30;

    // The 30 fixed commands in order, and "cmd.play" while something is loaded in the player. Each
    // carries the other words a person may look for it by ("delete" finds Move to Trash, "help" the
    // product tour).
    static QList<PaletteItem> actions(const PaletteInputs& in, const Run& run);
    static QList<PaletteItem> places(const PaletteInputs& in, const Run& run);
    static QList<PaletteItem> projects(const PaletteInputs& in, const Run& run);
    static QList<PaletteItem> collections(const PaletteInputs& in, const Run& run);
    static QList<PaletteItem> dashboardCards(const PaletteInputs& in, const Run& run);
    // A file's name as the files' rows match it (the path's last part, folded).
    static QString foldedFileName(const QString& path);
    // Index files whose folded name holds the folded query and that are still there (8 at most), then
    // the search's hits not taken yet (not filtered again), 30 in all; none for a query under two
    // folded characters.
    static QList<PaletteItem> files(const QString& query, const PaletteInputs& in, const QList<PaletteFileHit>& hits,
                                    const Run& run);
    static PaletteItem fileItem(const QString& path, const QString& name, const QString& kind, const Run& run);
    // "shippingbox.fill" and "#C792EA" for "archive"; "other"'s for a kind that names none.
    static QString fileSymbol(const QString& kind);
    static QString fileTint(const QString& kind);
};

} // namespace qm
