#include "Core/FolderView/FileContextMenu.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/FolderView/PathCopier.h"
#include "Platform/TerminalLauncher.h"
#include "Platform/Workspace.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace qm {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("FileContextMenu", text);
}

// The single form below 2, else the counted form with the number in place of %lld.
QString counted(int count, const char* single, const char* several)
{
    if (count < 2)
        return tr(single);
    return tr(several).replace(QStringLiteral("%lld"), QString::number(count));
}

MenuEntry entry(const char* key, const QString& label)
{
    MenuEntry e;
    e.key = QString::fromLatin1(key);
    e.label = label;
    return e;
}

// Only a plain folder takes pasted files: not the favourites, the dashboard or a collection.
bool canReceiveFiles(const Browser& browser)
{
    return !browser.isFavoritesView() && !browser.showStorage() && !browser.activeCollection();
}

} // namespace

FileContextMenu::FileContextMenu(Browser& browser, FolderViewServices& services)
    : m_browser(browser), m_services(services)
{
}

Workspace& FileContextMenu::workspace() const
{
    return m_services.workspace ? *m_services.workspace : Workspace::system();
}

TerminalLauncher& FileContextMenu::terminalLauncher() const
{
    return m_services.terminal ? *m_services.terminal : TerminalLauncher::shared();
}

int FileContextMenu::targetCount(const FileItem& item) const
{
    const QSet<QString>& selected = m_browser.selected();
    return selected.contains(item.path) && selected.size() >= 2 ? int(selected.size()) : 1;
}

QStringList FileContextMenu::targets(const FileItem& item) const
{
    return m_browser.actionTargets(item);
}

QStringList FileContextMenu::archives(const FileItem& item) const
{
    QStringList out;
    if (!m_services.isExtractable)
        return out;
    for (const QString& path : targets(item))
        if (m_services.isExtractable(path))
            out.append(path);
    return out;
}

bool FileContextMenu::everyTargetIn(const FileItem& item, const QStringList& paths) const
{
    const QSet<QString> set(paths.begin(), paths.end());
    for (const QString& path : targets(item))
        if (!set.contains(path))
            return false;
    return true;
}

QString FileContextMenu::relativePath(const FileItem& item) const
{
    const QString location = m_browser.location();
    std::optional<QString> base = m_services.gitRoot ? m_services.gitRoot(location) : PathCopier::gitRoot(location);
    if (!base && !location.isEmpty())
        base = location;
    return PathCopier::relative(item.path, base);
}

QList<MenuEntry> FileContextMenu::entries(const FileItem& item) const
{
    QList<MenuEntry> out;
    const int count = targetCount(item);
    const bool directory = item.isDirectory;

    if (item.kind.isPlayable() && m_services.play)
        out.append(entry(play, tr("Play")));
    out.append(entry(open, directory ? tr("Open Folder") : tr("Open in Default App")));
    out.append(entry(quickLook, tr("Preview")));
    if (m_services.isFavorite && m_services.toggleFavorite)
        out.append(entry(favorite, m_services.isFavorite(item.path) ? tr("Remove from Favorites")
                                                                     : tr("Add to Favorites")));
    if (m_services.collections && m_services.addToCollection) {
        MenuEntry sub = entry(addToCollection, tr("Add to Collection"));
        sub.submenu = true;
        const QList<CollectionEntry> collections = m_services.collections(item.path);
        for (const CollectionEntry& c : collections) {
            MenuEntry e;
            e.key = QStringLiteral("collection:") + c.id;
            e.label = c.name;
            e.enabled = !c.holds;
            sub.children.append(e);
        }
        if (!collections.isEmpty())
            sub.children.append(MenuEntry::divider());
        if (m_services.createCollection && m_services.askName)
            sub.children.append(entry(newCollection, tr("New Collection…")));
        out.append(sub);
        if (m_browser.activeCollection() && m_services.removeFromCollection)
            out.append(entry(removeFromCollection,
                             counted(count, "Remove from Collection", "Remove %lld Items from Collection")));
    }
    out.append(MenuEntry::divider());
    if (m_services.shelfActivePaths && m_services.shelfRemove && m_services.shelfReveal)
        out.append(entry(shelf, everyTargetIn(item, m_services.shelfActivePaths()) ? tr("Remove from Shelf")
                                                                                  : tr("Add to Shelf")));
    if (m_services.copyQueuePaths && m_services.copyQueueAdd && m_services.copyQueueRemove)
        out.append(entry(copyQueue, everyTargetIn(item, m_services.copyQueuePaths())
                                        ? tr("Remove from Copy Queue") : tr("Add to Copy Queue")));
    out.append(entry(rename, counted(count, "Rename…", "Rename %lld Items…")));
    if (!directory && m_services.isExtractable && m_services.isExtractable(item.path) && m_services.extract) {
        out.append(MenuEntry::divider());
        out.append(entry(extract, counted(int(archives(item).size()), "Extract Archive", "Extract %lld Archives")));
        out.append(entry(extractHere, tr("Extract Here")));
        if (m_services.presentExtraction)
            out.append(entry(extractTo, tr("Extract To…")));
    }
    out.append(MenuEntry::divider());
    if (m_services.writeFiles)
        out.append(entry(copy, counted(count, "Copy", "Copy %lld Items")));
    if (m_services.pasteboardHasFiles && m_services.paste && m_services.pasteboardHasFiles()
        && (directory || canReceiveFiles(m_browser)))
        out.append(entry(paste, tr("Paste")));
    out.append(MenuEntry::divider());
    if (m_browser.isElsewhere(item))
        out.append(entry(enclosingFolder, tr("Go to Enclosing Folder")));
    out.append(entry(showInFiles, tr("Show in Files")));
    out.append(entry(terminal, tr("Open in %1").arg(terminalLauncher().name())));
    MenuEntry paths = entry(copyPath, tr("Copy Path"));
    paths.submenu = true;
    paths.children = {entry(copyFullPath, tr("Path")), entry(copyRelativePath, tr("Relative Path")),
                      entry(copyFilename, tr("Filename"))};
    out.append(paths);
    if (item.kind == FileKind::audio && m_services.reanalyzeBPM)
        out.append(entry(reanalyzeBPM, tr("Analyse BPM Again")));
    if (m_services.requestTrash) {
        out.append(MenuEntry::divider());
        MenuEntry t = entry(trash, counted(count, "Move to Trash", "Move %lld Items to Trash"));
        t.destructive = true;
        out.append(t);
    }
    // A divider never leads, trails or doubles.
    QList<MenuEntry> tidy;
    for (const MenuEntry& e : std::as_const(out)) {
        if (e.isDivider() && (tidy.isEmpty() || tidy.last().isDivider()))
            continue;
        tidy.append(e);
    }
    while (!tidy.isEmpty() && tidy.last().isDivider())
        tidy.removeLast();
    return tidy;
}

void FileContextMenu::openItem(const FileItem& item)
{
    if (item.isDirectory) {
        m_browser.navigate(item.path, true);
        return;
    }
    if (!Workspace::isProgram(item.path)) {
        workspace().open(item.path);
        return;
    }
    if (!m_services.confirm)
        return;
    Workspace* target = &workspace();
    const QString path = item.path;
    m_services.confirm(
        Confirmation{
            tr("This will run a program"),
            tr("“%1” is a program. Open it only if you trust where it came from.").arg(item.name),
            tr("Run"),
        },
        [target, path] { target->open(path); });
}

void FileContextMenu::newCollectionFor(const FileItem& item)
{
    if (!m_services.askName || !m_services.createCollection || !m_services.addToCollection)
        return;
    const QStringList paths = targets(item);
    FolderViewServices* services = &m_services;
    m_services.askName(tr("New Collection"), tr("The files are added straight away."), item.name,
                       [services, paths](std::optional<QString> name) {
                           if (!name || !services->createCollection || !services->addToCollection)
                               return;
                           if (const auto id = services->createCollection(*name))
                               services->addToCollection(*id, paths);
                       });
}

void FileContextMenu::choose(const FileItem& item, const QString& key)
{
    const auto copyText = [this](const QString& text) {
        if (m_services.copyText)
            m_services.copyText(text);
        else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::clipboard()->setText(text);
    };
    if (key == QLatin1String(play)) {
        m_browser.select(item, false, false);
        if (m_services.play)
            m_services.play(item, item.kind == FileKind::audio ? m_browser.audioQueue() : QList<FileItem>{item});
    } else if (key == QLatin1String(open)) {
        openItem(item);
    } else if (key == QLatin1String(quickLook)) {
        m_browser.setPreviewItem(item);
    } else if (key == QLatin1String(favorite)) {
        if (m_services.toggleFavorite)
            m_services.toggleFavorite(item);
    } else if (key.startsWith(QLatin1String("collection:"))) {
        if (m_services.addToCollection)
            m_services.addToCollection(key.mid(11), targets(item));
    } else if (key == QLatin1String(newCollection)) {
        newCollectionFor(item);
    } else if (key == QLatin1String(removeFromCollection)) {
        if (m_services.removeFromCollection)
            m_services.removeFromCollection(targets(item));
    } else if (key == QLatin1String(shelf)) {
        if (!m_services.shelfActivePaths)
            return;
        if (everyTargetIn(item, m_services.shelfActivePaths())) {
            for (const QString& path : targets(item))
                m_services.shelfRemove(path);
        } else {
            m_services.shelfReveal(targets(item));
        }
    } else if (key == QLatin1String(copyQueue)) {
        if (!m_services.copyQueuePaths)
            return;
        if (everyTargetIn(item, m_services.copyQueuePaths())) {
            for (const QString& path : targets(item))
                m_services.copyQueueRemove(path);
        } else {
            m_services.copyQueueAdd(targets(item));
        }
    } else if (key == QLatin1String(rename)) {
        m_browser.setRenameTargets(targets(item));
    } else if (key == QLatin1String(extract) || key == QLatin1String(extractHere)) {
        const QStringList found = archives(item);
        if (!found.isEmpty() && m_services.extract)
            m_services.extract(found, key == QLatin1String(extract) ? ExtractionPlace::beside : ExtractionPlace::here);
    } else if (key == QLatin1String(extractTo)) {
        const QStringList found = archives(item);
        if (!found.isEmpty() && m_services.presentExtraction)
            m_services.presentExtraction(found);
    } else if (key == QLatin1String(copy)) {
        if (m_services.writeFiles)
            m_services.writeFiles(targets(item));
    } else if (key == QLatin1String(paste)) {
        if (m_services.paste)
            m_services.paste(false, item.isDirectory ? std::optional<QString>(item.path) : std::nullopt);
    } else if (key == QLatin1String(enclosingFolder)) {
        m_browser.revealInApp(item.path);
    } else if (key == QLatin1String(showInFiles)) {
        workspace().showInFileManager(item.path);
    } else if (key == QLatin1String(terminal)) {
        terminalLauncher().open(item.path);
    } else if (key == QLatin1String(copyFullPath)) {
        copyText(item.path);
    } else if (key == QLatin1String(copyRelativePath)) {
        copyText(relativePath(item));
    } else if (key == QLatin1String(copyFilename)) {
        copyText(item.name);
    } else if (key == QLatin1String(reanalyzeBPM)) {
        if (m_services.reanalyzeBPM)
            m_services.reanalyzeBPM(item);
    } else if (key == QLatin1String(trash)) {
        if (m_services.requestTrash)
            m_services.requestTrash(targets(item));
    }
}

} // namespace qm
