/*
 * Turns a snapshot of the window's state, PaletteInputs, into the rows of the palette. There is
 * one builder per source: commands, places, projects, collections, dashboard cards and files. They
 * share paletteCatalogueItem(), which gives a row its id and a closure that hands this id to the
 * caller's Run, so the ids are the contract between the rows and the code that acts on them.
 * Nothing is kept between calls; a changed state shows once the rows are built again.
 */
#include "Core/Palette/PaletteCatalogue.h"

#include "Core/Format/CountText.h"
#include "Core/Palette/PaletteText.h"
#include "Core/Palette/PathDisplay.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>

namespace qm {

namespace {

// `text` is the lookup key in the "Palette" context, so it must match the key in the translations
// exactly.
QString paletteCatalogueText(const char* text)
{
    return QCoreApplication::translate("Palette", text);
}

// A localizable format: the whole format is the key; %lld takes the number, %@ the text.
// "1 file", "2 files": the wording for one and for any other count, "%lld" standing for the count.
QString paletteCatalogueCount(const char* one, const char* many, qint64 n)
{
    // The keys hold %lld while countText() is given %n. The swap comes after the translation,
    // because a changed key would no longer find its entry.
    const QString count = QStringLiteral("%n");
    return countText(n, paletteCatalogueText(one).replace(QStringLiteral("%lld"), count),
                     paletteCatalogueText(many).replace(QStringLiteral("%lld"), count));
}

QString paletteCatalogueWith(const char* format, const QString& value)
{
    // replace() fills each %@ in the format with the same value, so this suits formats with one
    // placeholder. dashboardCards() has two and fills them itself.
    return paletteCatalogueText(format).replace(QStringLiteral("%@"), value);
}

QString paletteCatalogueLastPart(const QString& path)
{
    // The name is empty for "/" and for a path that ends in a slash; the whole path is then shown,
    // so a row does not lose its text.
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString paletteCatalogueParent(const QString& path)
{
    // "/home/a.txt" gives "/home". For "/etc" the slash is at 0 and for a bare name it is -1; both
    // give "/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// One row of a look-up table: `kind` is the key, `symbol` and `tint` are the icon name and the
// colour for it. The pointers refer to string literals, so rows can be handed out by reference.
struct PaletteCatalogueKind {
    const char* kind;
    const char* symbol;
    const char* tint;
};

// "other" has to stay last, since the last row also serves kinds that the table does not name.
constexpr PaletteCatalogueKind paletteCatalogueFileKinds[] = {
    {"folder", "folder.fill", "#8E8E93"},  {"audio", "waveform", "#FF453A"},
    {"video", "film.fill", "#5E9BFF"},     {"image", "photo.fill", "#FFB340"},
    {"document", "doc.text.fill", "#E0E0E0"}, {"archive", "shippingbox.fill", "#C792EA"},
    {"code", "chevron.left.forwardslash.chevron.right", "#4FD1C5"}, {"other", "doc.fill", "#9A9A9A"},
};

// Here "code" is the last row, so a project kind that is not listed takes its symbol and tint. A
// row added at the end would change that fallback.
constexpr PaletteCatalogueKind paletteCatalogueProjectKinds[] = {
    {"video", "film.stack", "#5E9BFF"},   {"audio", "waveform", "#FF453A"},
    {"photo", "camera", "#FFB340"},       {"design", "paintbrush.pointed", "#C792EA"},
    {"code", "chevron.left.forwardslash.chevron.right", "#4FD1C5"},
};

// The first row whose key matches exactly, case included, wins; otherwise the last one. The array
// is taken by reference so that N is deduced from the table, and the returned row lives as long as
// that table.
template <std::size_t N>
const PaletteCatalogueKind& paletteCatalogueKind(const PaletteCatalogueKind (&table)[N], const QString& kind)
{
    for (const PaletteCatalogueKind& row : table)
        if (kind == QLatin1String(row.kind))
            return row;
    return table[N - 1];
}

PaletteItem paletteCatalogueItem(const QString& id, const QString& title, std::optional<QString> subtitle,
                                 const char* symbol, PaletteItem::Group group, const QString& tint,
                                 const PaletteCatalogue::Run& run, bool enabled = true)
{
    PaletteItem item;
    item.id = id;
    item.title = title;
    item.subtitle = std::move(subtitle);
    item.symbol = QString::fromLatin1(symbol);
    item.group = group;
    item.tint = tint;
    item.enabled = enabled;
    // `run` and `id` are copied into the closure, since the item may outlive the caller's
    // references. The test matters: calling an empty std::function throws.
    item.run = [run, id] {
        if (run)
            run(id);
    };
    return item;
}

} // namespace

// Builds the commands in a fixed order. A command that can't act now is mostly kept in the list
// but disabled, with a subtitle that says why, so its place stays stable. Play is the exception
// and is left out when nothing is loaded.
QList<PaletteItem> PaletteCatalogue::actions(const PaletteInputs& in, const Run& run)
{
    using G = PaletteItem::Group;
    const QString accent = QString::fromLatin1(accentTint);
    const QString second = QString::fromLatin1(secondaryTint);
    // A selection counts only while the file list is in front. Otherwise both lists are empty and
    // the commands that need them are disabled, even if files are still marked behind another
    // view.
    const QStringList selection = in.listIsFront() ? in.selection : QStringList();
    const QStringList archives = in.listIsFront() ? in.archivesInSelection : QStringList();
    const qint64 selected = selection.size();
    const bool any = selected > 0;
    const QString nothing = paletteCatalogueText("Nothing selected");
    // With three items selected "%lld file" and "%lld files" give "3 files"; with none the
    // subtitle reads "Nothing selected".
    const auto counted = [&](const char* one, const char* many) {
        return any ? paletteCatalogueCount(one, many, selected) : nothing;
    };
    // Fixes the action group and `run`, so the calls below name just what differs. Leaving out
    // `enabled` makes a command available.
    const auto cmd = [&](const char* id, const QString& title, std::optional<QString> subtitle, const char* symbol,
                         const QString& tint, bool enabled = true) {
        return paletteCatalogueItem(QString::fromLatin1(id), title, std::move(subtitle), symbol, G::action, tint, run,
                                    enabled);
    };
    // What Copy Path shows: the one selected item, or the current folder when none or several are
    // selected or the list is not in front.
    const QString single = in.listIsFront() && selection.size() == 1 ? selection.front() : in.location;
    // None, one and several archives read differently: a notice, the file's name, or a count such
    // as "3 archives".
    std::optional<QString> archiveText;
    if (archives.isEmpty())
        archiveText = paletteCatalogueText("No archive selected");
    else if (archives.size() == 1)
        archiveText = paletteCatalogueLastPart(archives.front());
    else
        archiveText = paletteCatalogueCount("%lld archive", "%lld archives", archives.size());

    QList<PaletteItem> out;
    // Each command with the other words it may be looked for by (one translatable list of words).
    const auto add = [&out](PaletteItem item, const char* words) {
        // Translated as one string, so a language may use more or fewer search words than the
        // English list.
        item.keywords = paletteCatalogueText(words);
        out.append(std::move(item));
    };
    add(cmd("cmd.storage", paletteCatalogueText("Open Storage"), paletteCatalogueText("Dashboard, growth and duplicates"),
            "chart.pie.fill", accent),
        "disk space usage analyse overview");
    add(cmd("cmd.favorites", paletteCatalogueText("Show Favorites"), paletteCatalogueCount("%lld file", "%lld files", in.favorites),
            "heart.fill", accent),
        "starred liked bookmarks");
    // A toggle's title names what running it will do, so an open panel gives "Hide Control Panel".
    // The toggles below follow the same pattern.
    add(cmd("cmd.inspector", paletteCatalogueText(in.controlPanelOpen ? "Hide Control Panel" : "Show Control Panel"),
            paletteCatalogueText("Details, shelf and operations"), "sidebar.right", second),
        "inspector info information sidebar");
    // Without hidden items the subtitle is left out rather than showing a zero.
    add(cmd("cmd.hidden", paletteCatalogueText(in.showHidden ? "Hide Hidden Files" : "Show Hidden Files"),
            in.hiddenHere < 1 ? std::nullopt : std::optional(paletteCatalogueCount("%lld hidden here", "%lld hidden here", in.hiddenHere)),
            "eye", second),
        "dotfiles invisible");
    add(cmd("cmd.view", paletteCatalogueText(in.gridMode ? "Switch to List" : "Switch to Grid"), std::nullopt,
            "square.grid.2x2", second),
        "view layout icons list grid");
    // The subtitle shows where the command leads. At "/" the parent is "/" again.
    add(cmd("cmd.up", paletteCatalogueText("Enclosing Folder"), paletteCatalogueParent(in.location), "arrow.up", second),
        "parent folder go up");
    add(cmd("cmd.reveal", paletteCatalogueText("Show in Files"), paletteCatalogueLastPart(in.location),
            "arrow.up.forward.app", second),
        "file manager reveal open folder");
    add(cmd("cmd.duplicates", paletteCatalogueText("Find Duplicates"), paletteCatalogueText("Compare indexed files byte for byte"),
            "doc.on.doc", accent),
        "copies same identical twins dedupe");
    add(cmd("cmd.reindex", paletteCatalogueText("Reindex Now"), paletteCatalogueWith("Last indexed %@", in.lastIndexedLabel),
            "arrow.clockwise", second),
        "scan rescan refresh index");
    // The count is optional: no value means no subtitle, while a count of zero is still worded and
    // shown. It is tested before being dereferenced.
    add(cmd("cmd.shelf", paletteCatalogueText(in.shelfShowing ? "Hide Shelf" : "Show Shelf"),
            in.shelfCount ? std::optional(paletteCatalogueCount("%lld file staged", "%lld files staged", *in.shelfCount)) : std::nullopt,
            "tray.full.fill", accent),
        "staging stage");
    add(cmd("cmd.operations", paletteCatalogueText(in.operationsShowing ? "Hide Operations" : "Show Operations"),
            paletteCatalogueText("Copies, moves, renames and their history"), "clock.arrow.circlepath", second),
        "jobs progress transfers");
    // The last argument ties the command to the selection; the other commands that act on selected
    // items pass `any` the same way.
    add(cmd("cmd.toshelf", paletteCatalogueText("Add Selection to Shelf"), counted("%lld selected", "%lld selected"),
            "tray.and.arrow.down", second, any),
        "stage staging");
    add(cmd("cmd.toqueue", paletteCatalogueText("Add Selection to Copy Queue"), counted("%lld selected", "%lld selected"),
            "doc.on.clipboard", second, any),
        "gather collect later");
    // The subtitle follows the number of files waiting and falls back to a notice when there are
    // none.
    add(cmd("cmd.pastequeue", paletteCatalogueText("Paste from Copy Queue…"),
            in.copyQueueCount > 0 ? paletteCatalogueCount("%lld file waiting", "%lld files waiting", in.copyQueueCount)
                                  : paletteCatalogueText("The copy queue is empty"),
            "doc.on.clipboard.fill", accent),
        "gathered collected");
    add(cmd("cmd.rename", paletteCatalogueText("Rename Selection…"), counted("%lld file", "%lld files"), "character.cursor.ibeam",
            second, any),
        "batch names");
    // Depends on the archives, not on the whole selection, so a selection without one leaves it
    // disabled.
    add(cmd("cmd.extract", paletteCatalogueText("Extract Archive"), archiveText, "shippingbox", accent, !archives.isEmpty()),
        "unzip unpack decompress zip");
    add(cmd("cmd.terminal", paletteCatalogueWith("Open in %@", in.terminalName), in.location, "terminal", second),
        "terminal shell console command line");
    add(cmd("cmd.copy", paletteCatalogueText("Copy Selection"), counted("%lld file to the clipboard", "%lld files to the clipboard"), "doc.on.doc",
            second, any),
        "duplicate clipboard");
    // Names the folder the files would go into, which is the current location and not a selected
    // folder.
    add(cmd("cmd.paste", paletteCatalogueText("Paste"),
            in.pasteboardHasFiles ? paletteCatalogueWith("Into %@", paletteCatalogueLastPart(in.location))
                                  : paletteCatalogueText("Nothing on the clipboard"),
            "doc.on.clipboard.fill", second),
        "insert clipboard");
    add(cmd("cmd.copypath", paletteCatalogueText("Copy Path"), single, "doc.on.clipboard", second),
        "location address clipboard");
    add(cmd("cmd.pin", paletteCatalogueText("Pin a Folder…"), paletteCatalogueText("Add it to the library"), "pin.fill", second),
        "bookmark sidebar library");
    add(cmd("cmd.settings", paletteCatalogueText("Open Settings"), paletteCatalogueText("Support, notifications and more"),
            "gearshape", second),
        "preferences options configure");
    add(cmd("cmd.trash", paletteCatalogueText("Move to Trash"), counted("%lld selected", "%lld selected"), "trash", second, any),
        "delete remove bin discard");
    add(cmd("cmd.cut", paletteCatalogueText("Cut Selection"), counted("%lld file to the clipboard", "%lld files to the clipboard"),
            "scissors", second, any),
        "move clipboard");
    // undoTitle does three jobs: it is the title, it picks the subtitle, and an empty one means
    // that there is nothing to undo and disables the command.
    add(cmd("cmd.undo", in.undoTitle.isEmpty() ? paletteCatalogueText("Undo") : in.undoTitle,
            in.undoTitle.isEmpty() ? paletteCatalogueText("Nothing to undo") : paletteCatalogueText("The last file operation"),
            "arrow.uturn.backward", second, !in.undoTitle.isEmpty()),
        "undo revert reverse");
    // Redo has just a flag and no title of its own, so its wording is fixed.
    add(cmd("cmd.redo", paletteCatalogueText("Redo"),
            in.canRedo ? paletteCatalogueText("The operation undone last") : paletteCatalogueText("Nothing to redo"),
            "arrow.uturn.forward", second, in.canRedo),
        "redo again");
    add(cmd("cmd.back", paletteCatalogueText("Back"), paletteCatalogueText("The folder shown before"), "chevron.left", second,
            in.canGoBack),
        "previous history go back");
    add(cmd("cmd.forward", paletteCatalogueText("Forward"), paletteCatalogueText("The folder shown after"), "chevron.right",
            second, in.canGoForward),
        "next history go forward");
    // Needs the list in front but no selection, hence listIsFront() and not `any`.
    add(cmd("cmd.selectall", paletteCatalogueText("Select All"), paletteCatalogueLastPart(in.location), "checkmark.circle.fill",
            second, in.listIsFront()),
        "select everything all files");
    add(cmd("cmd.tour", paletteCatalogueText("Show Product Tour"), paletteCatalogueText("A walk through the window, stop by stop"),
            "sparkles", accent),
        "tour help guide introduction tutorial walkthrough");
    // The test guards the dereference below. Something loaded but paused still gives the row, with
    // "Play" in place of "Pause".
    if (in.playing)
        add(cmd("cmd.play", paletteCatalogueText(in.isPlaying ? "Pause" : "Play"), *in.playing, "playpause.fill", accent),
            "music audio song video pause resume");
    return out;
}

QList<PaletteItem> PaletteCatalogue::places(const PaletteInputs& in, const Run& run)
{
    QList<PaletteItem> out;
    for (const PaletteInputs::PlaceInput& place : in.places) {
        // A volume that is also pinned is called a volume, because that test comes first.
        const char* kind = place.isVolume ? "Volume" : place.isPinned ? "Pinned folder" : "Folder";
        PaletteItem item = paletteCatalogueItem(QStringLiteral("place.") + place.id, place.name, paletteCatalogueText(kind), "",
                                                PaletteItem::Group::place, QString::fromLatin1(secondaryTint), run);
        // The symbol comes with the input as a string of its own, so it is set here rather than
        // through the helper, which takes a C string.
        item.symbol = place.symbol;
        out.append(std::move(item));
    }
    return out;
}

// Projects join the place group, after the kind has been looked up for symbol and tint.
QList<PaletteItem> PaletteCatalogue::projects(const PaletteInputs& in, const Run& run)
{
    QList<PaletteItem> out;
    for (const PaletteInputs::ProjectInput& project : in.projects) {
        // Keeps the first projectCap projects in the order given, so the caller has to put the
        // ones that matter most at the front.
        if (out.size() >= projectCap)
            break;
        const PaletteCatalogueKind& kind = paletteCatalogueKind(paletteCatalogueProjectKinds, project.kind);
        out.append(paletteCatalogueItem(QStringLiteral("project.") + project.path, project.name,
                                        project.kindLabel + QStringLiteral(" · ") + project.activity, kind.symbol,
                                        PaletteItem::Group::place, QString::fromLatin1(kind.tint), run));
    }
    return out;
}

QList<PaletteItem> PaletteCatalogue::collections(const PaletteInputs& in, const Run& run)
{
    QList<PaletteItem> out;
    for (const PaletteInputs::CollectionInput& collection : in.collections) {
        // The id is put in upper case, so "ab12" gives "collection.AB12" whichever case the input
        // uses. Code that reads the id back has to expect that form.
        PaletteItem item = paletteCatalogueItem(QStringLiteral("collection.") + collection.id.toUpper(), collection.name,
                                                paletteCatalogueCount("%lld file", "%lld files", collection.count), "",
                                                PaletteItem::Group::collection, QString::fromLatin1(accentTint), run);
        item.symbol = collection.symbol;
        out.append(std::move(item));
    }
    return out;
}

QList<PaletteItem> PaletteCatalogue::dashboardCards(const PaletteInputs& in, const Run& run)
{
    QList<PaletteItem> out;
    for (const PaletteInputs::DashboardInput& entry : in.dashboard) {
        QString subtitle = paletteCatalogueText("Dashboard · %@ · %@");
        // Fills the first %@ with the category, which leaves the second as the next match for the
        // figure: "Storage" and "12 GB" give "Dashboard · Storage · 12 GB". The values go in by
        // position, so a translation has to keep this order.
        subtitle.replace(subtitle.indexOf(QStringLiteral("%@")), 2, entry.category);
        subtitle.replace(subtitle.indexOf(QStringLiteral("%@")), 2, entry.figure);
        PaletteItem item = paletteCatalogueItem(QStringLiteral("dash.") + entry.id, entry.title, subtitle, "",
                                                PaletteItem::Group::dashboard, QString::fromLatin1(accentTint), run);
        item.symbol = entry.symbol;
        out.append(std::move(item));
    }
    return out;
}

QString PaletteCatalogue::fileSymbol(const QString& kind)
{
    return QString::fromLatin1(paletteCatalogueKind(paletteCatalogueFileKinds, kind).symbol);
}

QString PaletteCatalogue::fileTint(const QString& kind)
{
    return QString::fromLatin1(paletteCatalogueKind(paletteCatalogueFileKinds, kind).tint);
}

// The subtitle is the parent folder as a breadcrumb, which tells files of the same name apart. The
// id holds the full path, so `run` can tell which file was chosen.
PaletteItem PaletteCatalogue::fileItem(const QString& path, const QString& name, const QString& kind, const Run& run)
{
    PaletteItem item = paletteCatalogueItem(QStringLiteral("file.") + path, name,
                                            PathDisplay::breadcrumb(paletteCatalogueParent(path)), "",
                                            PaletteItem::Group::file, fileTint(kind), run);
    item.symbol = fileSymbol(kind);
    return item;
}

QString PaletteCatalogue::foldedFileName(const QString& path)
{
    // Must fold names the way the query is folded, or the substring test in files() would miss
    // matches. That test falls back to it when an input has no folded name ready.
    return PaletteText::fold(paletteCatalogueLastPart(path));
}

// Joins two sources, the indexed files first and then the hits of the live search. `taken` holds
// the paths already listed, so a file known to both appears once, in the place the index gave it.
QList<PaletteItem> PaletteCatalogue::files(const QString& query, const PaletteInputs& in, const QList<PaletteFileHit>& hits,
                                           const Run& run)
{
    QList<PaletteItem> out;
    const QString folded = PaletteText::foldedQuery(query);
    // Measured after folding, so text that folds to fewer than two characters lists no files.
    if (folded.size() < 2)
        return out;
    QSet<QString> taken;
    for (const PaletteInputs::FileInput& file : in.indexFiles) {
        // indexFileCap bounds the indexed files alone; the loop over the hits has its own limit.
        if (out.size() >= indexFileCap)
            break;
        // present() is asked last, so it runs just for files that match and are not yet listed.
        // Without that callback files are taken as present.
        if (!(file.foldedName.isEmpty() ? foldedFileName(file.path) : file.foldedName).contains(folded)
            || taken.contains(file.path) || (in.present && !in.present(file.path)))
            continue;
        taken.insert(file.path);
        out.append(fileItem(file.path, paletteCatalogueLastPart(file.path), file.kind, run));
    }
    for (const PaletteFileHit& hit : hits) {
        // fileCap bounds both sources together, because `out` already holds the indexed files:
        // four of those leave fileCap minus four places for hits.
        if (out.size() >= fileCap)
            break;
        // Hits are not matched against `query` here, so the caller has to pass those collected for
        // the same text, as FileNameSearch::hitsFor() returns them. Their order is kept.
        if (taken.contains(hit.path))
            continue;
        taken.insert(hit.path);
        out.append(fileItem(hit.path, hit.name, hit.kind, run));
    }
    return out;
}

} // namespace qm
