/*
 * Builds the commands offered for one clicked item and carries out the one chosen. entries() reads
 * the selection, the action states and the service slots afresh, appends entries and dividers in
 * display order, then tidies the dividers. choose() gets nothing back from that list except a key,
 * so the two methods meet only in the key constants: an entry added to one needs its branch in the
 * other. Both ask the browser for the targets when they are called, so a selection that changes
 * between them changes what the command acts on.
 */
#include "Core/FolderView/FileContextMenu.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/FolderView/PathCopier.h"

#include <QCoreApplication>

namespace qm {

namespace {

// This file's texts in its own translation context; the name is the file's own, as the area's files
// are compiled together in batches.
QString menuText(const char* text)
{
    return QCoreApplication::translate("FileContextMenu", text);
}

// The single form below 2, else the counted form with the number in place of %lld.
QString counted(int count, const char* single, const char* several)
{
    // A count of 0 takes the single form as well, so no label ever reads "0 Items".
    if (count < 2)
        return menuText(single);
    // The number goes in after the translation, so a translated text has to keep %lld. With 3,
    // "Move %lld Items to Trash" becomes "Move 3 Items to Trash".
    return menuText(several).replace(QStringLiteral("%lld"), QString::number(count));
}

MenuEntry entry(const char* key, const QString& label)
{
    MenuEntry e;
    e.key = QString::fromLatin1(key);
    e.label = label;
    return e;
}

// The entry of `action`: disabled with the action's reason when it cannot run now.
MenuEntry entry(const char* key, const QString& label, const ActionState& state)
{
    // The plain entry starts enabled with no reason; both fields are then overwritten from the
    // state, so the reason travels with the flag it explains.
    MenuEntry e = entry(key, label);
    e.enabled = state.enabled;
    e.reason = state.reason;
    return e;
}

} // namespace

// Both members are references, and the browser is the one the actions work on. The FileActions
// object and its browser therefore have to outlive this menu.
FileContextMenu::FileContextMenu(FileActions& actions) : m_actions(actions), m_browser(actions.browser()) {}

int FileContextMenu::targetCount(const FileItem& item) const
{
    // With five items selected, a click on one of them counts 5, while a click on an item outside
    // the selection counts 1. A selection of just the clicked item also gives 1, which leads to
    // the single form of the labels.
    const QSet<QString>& selected = m_browser.selected();
    return selected.contains(item.path) && selected.size() >= 2 ? int(selected.size()) : 1;
}

QStringList FileContextMenu::targets(const FileItem& item) const
{
    // The browser decides what the command acts on; the other methods here come through this one,
    // so they all follow the same rule.
    return m_browser.actionTargets(item);
}

QStringList FileContextMenu::archives(const FileItem& item) const
{
    // Stays empty when the isExtractable slot is unset. choose() relies on that: an empty list
    // means there is nothing to hand to the extraction slots.
    QStringList out;
    const FolderViewServices& services = m_actions.services();
    if (!services.isExtractable)
        return out;
    for (const QString& path : targets(item))
        if (services.isExtractable(path))
            out.append(path);
    return out;
}

bool FileContextMenu::everyTargetIn(const FileItem& item, const QStringList& paths) const
{
    // The set makes each lookup cheap when both lists are long. One missing target is enough for
    // false, and an empty target list gives true.
    const QSet<QString> set(paths.begin(), paths.end());
    for (const QString& path : targets(item))
        if (!set.contains(path))
            return false;
    return true;
}

QString FileContextMenu::relativePath(const FileItem& item) const
{
    const QString location = m_browser.location();
    const FolderViewServices& services = m_actions.services();
    // The working copy's root as the git model last read it: no walk up the folders here.
    std::optional<QString> base = services.gitRoot ? services.gitRoot(location) : std::nullopt;
    // Without a git root the shown folder is the base. If the location is empty too, the base
    // stays unset and PathCopier returns just the last path component.
    if (!base && !location.isEmpty())
        base = location;
    return PathCopier::relative(item.path, base);
}

QList<MenuEntry> FileContextMenu::entries(const FileItem& item) const
{
    QList<MenuEntry> out;
    const FolderViewServices& services = m_actions.services();
    const int count = targetCount(item);
    const bool directory = item.isDirectory;
    // Taken once, so every action state and the shelf and Trash checks below are judged on the
    // same list.
    const QStringList chosen = targets(item);
    const auto state = [&](FileAction action) { return m_actions.state(action, chosen); };

    // Left out, not disabled, when the item is not playable or no player is wired.
    if (item.kind.isPlayable() && services.play)
        out.append(entry(play, menuText("Play")));
    out.append(entry(open, directory ? menuText("Open Folder") : menuText("Open in Default App")));
    out.append(entry(quickLook, menuText("Preview")));
    out.append(entry(favorite, m_browser.isFavorite(item.path) ? menuText("Remove from Favorites")
                                                               : menuText("Add to Favorites")));
    MenuEntry sub = entry(addToCollection, menuText("Add to Collection"), state(FileAction::addToCollection));
    sub.submenu = true;
    // The collections slot is called only when the action can run; a disabled submenu is left
    // without children.
    if (sub.enabled) {
        const QList<CollectionEntry> collections = services.collections(item.path);
        for (const CollectionEntry& c : collections) {
            MenuEntry e;
            // The id rides in the key behind the prefix, and choose() cuts it off again. This
            // keeps ids apart from the fixed keys, whatever an id looks like.
            e.key = QStringLiteral("collection:") + c.id;
            e.label = c.name;
            e.enabled = !c.holds;
            if (c.holds)
                e.reason = menuText("The collection holds it already.");
            sub.children.append(e);
        }
        // The divider parts the existing collections from "New Collection…". The submenu does not
        // pass through the tidying at the end, so it has to avoid a leading divider itself.
        if (!collections.isEmpty())
            sub.children.append(MenuEntry::divider());
        sub.children.append(entry(newCollection, menuText("New Collection…"), state(FileAction::newCollection)));
    }
    out.append(sub);
    if (m_browser.activeCollection())
        out.append(entry(removeFromCollection,
                         counted(count, "Remove from Collection", "Remove %lld Items from Collection"),
                         state(FileAction::removeFromCollection)));
    out.append(MenuEntry::divider());
    // The label says "Remove" only when the whole target list is on the shelf; a mixed list reads
    // "Add to Shelf".
    out.append(entry(shelf, m_actions.everyOnShelf(chosen) ? menuText("Remove from Shelf") : menuText("Add to Shelf"),
                     state(FileAction::shelf)));
    // All three slots are needed: one to pick the label, the other two to carry out either choice.
    // choose() repeats the same everyTargetIn() test, so the label and the effect agree as long as
    // neither the queue nor the targets have changed in between.
    if (services.copyQueuePaths && services.copyQueueAdd && services.copyQueueRemove)
        out.append(entry(copyQueue, everyTargetIn(item, services.copyQueuePaths())
                                        ? menuText("Remove from Copy Queue") : menuText("Add to Copy Queue")));
    out.append(entry(rename, counted(count, "Rename…", "Rename %lld Items…"), state(FileAction::rename)));
    // The clicked item decides whether the section appears, but the label counts the archives
    // among all the targets. With five files selected of which two are extractable, a click on one
    // of those two shows "Extract 2 Archives".
    if (!directory && services.isExtractable && services.isExtractable(item.path) && services.extract) {
        out.append(MenuEntry::divider());
        out.append(entry(extract, counted(int(archives(item).size()), "Extract Archive", "Extract %lld Archives")));
        out.append(entry(extractHere, menuText("Extract Here")));
        if (services.presentExtraction)
            out.append(entry(extractTo, menuText("Extract To…")));
    }
    out.append(MenuEntry::divider());
    out.append(entry(copy, counted(count, "Copy", "Copy %lld Items"), state(FileAction::copy)));
    // A folder takes the files itself; a file hands them to the shown folder.
    out.append(entry(paste, menuText("Paste"),
                     m_actions.state(FileAction::paste, {}, directory ? std::optional<QString>(item.path) : std::nullopt)));
    out.append(MenuEntry::divider());
    if (m_browser.isElsewhere(item))
        out.append(entry(enclosingFolder, menuText("Go to Enclosing Folder")));
    out.append(entry(showInFiles, menuText("Show in Files")));
    out.append(entry(terminal, menuText("Open in %1").arg(m_actions.terminalName())));
    // The parent's key has no branch in choose(), so passing it does nothing; the three children
    // carry the keys that copy. They work on the clicked item alone, hence no counted labels here.
    MenuEntry paths = entry(copyPath, menuText("Copy Path"));
    paths.submenu = true;
    paths.children = {entry(copyFullPath, menuText("Path")), entry(copyRelativePath, menuText("Relative Path")),
                      entry(copyFilename, menuText("Filename"))};
    out.append(paths);
    if (item.kind == FileKind::audio && services.reanalyzeBPM)
        out.append(entry(reanalyzeBPM, menuText("Analyse BPM Again")));
    out.append(MenuEntry::divider());
    // Items in the Trash already are deleted for good (after asking), never trashed again.
    MenuEntry t = FileActions::allInTrash(chosen)
        ? entry(deleteForGood, counted(count, "Delete Permanently…", "Delete %lld Items Permanently…"),
                state(FileAction::deleteForGood))
        : entry(trash, counted(count, "Move to Trash", "Move %lld Items to Trash"), state(FileAction::trash));
    t.destructive = true;
    out.append(t);
    // A divider never leads, trails or doubles.
    QList<MenuEntry> tidy;
    // Comparing with the last entry kept, not the last one seen, shrinks a run of dividers of any
    // length to one. Sections above can thus become optional without guarding their own dividers.
    // A submenu is never taken for a divider, as isDivider() asks for an empty key and no submenu.
    for (const MenuEntry& e : std::as_const(out)) {
        if (e.isDivider() && (tidy.isEmpty() || tidy.last().isDivider()))
            continue;
        tidy.append(e);
    }
    while (!tidy.isEmpty() && tidy.last().isDivider())
        tidy.removeLast();
    return tidy;
}

void FileContextMenu::choose(const FileItem& item, const QString& key)
{
    // The keys are compared by content through the chain below, and a key that matches no branch
    // is ignored.
    FolderViewServices& services = m_actions.services();
    if (key == QLatin1String(play)) {
        m_browser.select(item, false, false);
        // An audio item starts with the browser's audio queue around it; other playable items get
        // a queue holding only themselves.
        if (services.play)
            services.play(item, item.kind == FileKind::audio ? m_browser.audioQueue() : QList<FileItem>{item});
    } else if (key == QLatin1String(open)) {
        m_actions.open(item);
    } else if (key == QLatin1String(quickLook)) {
        m_actions.preview(item);
    } else if (key == QLatin1String(favorite)) {
        m_actions.toggleFavorite(item);
    } else if (key.startsWith(QLatin1String("collection:"))) {
        // "collection:" is 11 characters long, so "collection:42" yields the id "42". Changing the
        // prefix means changing this number too.
        m_actions.addToCollection(key.mid(11), targets(item));
    } else if (key == QLatin1String(newCollection)) {
        m_actions.newCollection(targets(item), item.name);
    } else if (key == QLatin1String(removeFromCollection)) {
        m_actions.removeFromCollection(targets(item));
    } else if (key == QLatin1String(shelf)) {
        m_actions.toggleShelf(targets(item));
    } else if (key == QLatin1String(copyQueue)) {
        if (!services.copyQueuePaths)
            return;
        // Add or remove is decided for the targets as a whole, so a partly queued selection is
        // added, not flipped item by item. Removal goes path by path because its slot takes a
        // single path; the loop runs over the targets, not over the queue that is shrinking.
        if (everyTargetIn(item, services.copyQueuePaths())) {
            for (const QString& path : targets(item))
                services.copyQueueRemove(path);
        } else {
            services.copyQueueAdd(targets(item));
        }
    } else if (key == QLatin1String(rename)) {
        m_actions.rename(targets(item));
    } else if (key == QLatin1String(extract) || key == QLatin1String(extractHere)) {
        // The targets are filtered again, so items in the selection that are not archives never
        // reach the slot. Both keys share this branch and differ only in the place passed on.
        const QStringList found = archives(item);
        if (!found.isEmpty() && services.extract)
            services.extract(found, key == QLatin1String(extract) ? ExtractionPlace::beside : ExtractionPlace::here);
    } else if (key == QLatin1String(extractTo)) {
        const QStringList found = archives(item);
        if (!found.isEmpty() && services.presentExtraction)
            services.presentExtraction(found);
    } else if (key == QLatin1String(copy)) {
        m_actions.copy(targets(item));
    } else if (key == QLatin1String(paste)) {
        m_actions.paste(item.isDirectory ? std::optional<QString>(item.path) : std::nullopt);
    } else if (key == QLatin1String(enclosingFolder)) {
        m_browser.revealInApp(item.path);
    } else if (key == QLatin1String(showInFiles)) {
        m_actions.showInFiles(item.path);
    } else if (key == QLatin1String(terminal)) {
        m_actions.openInTerminal(item.path);
    } else if (key == QLatin1String(copyFullPath)) {
        m_actions.copyText(item.path);
    } else if (key == QLatin1String(copyRelativePath)) {
        m_actions.copyText(relativePath(item));
    } else if (key == QLatin1String(copyFilename)) {
        m_actions.copyText(item.name);
    } else if (key == QLatin1String(reanalyzeBPM)) {
        if (services.reanalyzeBPM)
            services.reanalyzeBPM(item);
    } else if (key == QLatin1String(trash)) {
        // The Trash test is not repeated here: the key already holds the decision that entries()
        // put on the label, so a "Move to Trash" entry cannot turn into a permanent deletion at
        // this point.
        m_actions.trash(targets(item));
    } else if (key == QLatin1String(deleteForGood)) {
        m_actions.deleteForGood(targets(item));
    }
}

} // namespace qm
