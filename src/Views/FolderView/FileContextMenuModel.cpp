#include "FileContextMenuModel.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileContextMenu.h"
#include "Core/FolderView/FolderViewServices.h"

namespace qm {

namespace {

std::optional<FileItem> itemAt(const Browser& browser, const QString& path)
{
    if (const auto at = browser.visibleIndex().constFind(path); at != browser.visibleIndex().constEnd())
        return browser.visibleItems().at(*at);
    for (const FileItem& row : browser.items())
        if (row.path == path)
            return row;
    return std::nullopt;
}

QVariantList toVariant(const QList<MenuEntry>& entries)
{
    QVariantList out;
    for (const MenuEntry& e : entries)
        out.append(QVariantMap{
            {QStringLiteral("key"), e.key},
            {QStringLiteral("label"), e.label},
            {QStringLiteral("enabled"), e.enabled},
            {QStringLiteral("destructive"), e.destructive},
            {QStringLiteral("divider"), e.isDivider()},
            {QStringLiteral("submenu"), e.submenu},
            {QStringLiteral("children"), toVariant(e.children)},
        });
    return out;
}

} // namespace

FileContextMenuModel::FileContextMenuModel(QObject* parent)
    : FileContextMenuModel(Browser::shared(), FolderViewServices::shared(), parent)
{
}

FileContextMenuModel::FileContextMenuModel(Browser& browser, FolderViewServices& services, QObject* parent)
    : QObject(parent), m_browser(browser), m_services(services)
{
}

QVariantList FileContextMenuModel::entries(const QString& path) const
{
    const auto item = itemAt(m_browser, path);
    if (!item)
        return {};
    return toVariant(FileContextMenu(m_browser, m_services).entries(*item));
}

void FileContextMenuModel::choose(const QString& path, const QString& key)
{
    if (const auto item = itemAt(m_browser, path))
        FileContextMenu(m_browser, m_services).choose(*item, key);
}

} // namespace qm
