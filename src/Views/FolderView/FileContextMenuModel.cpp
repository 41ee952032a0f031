/*
 * Looks a path up in the browser's listing, has FileContextMenu give or run the entries for that
 * record, and turns the entries into variant maps that QML can read. No menu is kept between
 * entries() and choose(): each looks the path up again and uses a temporary FileContextMenu, so
 * choose() does nothing for an item that has left the listing meanwhile.
 */
#include "FileContextMenuModel.h"

#include "Core/Browser/Browser.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FileContextMenu.h"

namespace qm {

namespace {

QVariantList toVariant(const QList<MenuEntry>& entries)
{
    QVariantList out;
    // Submenus are converted by recursion to whatever depth they have; an entry without children
    // gets an empty list, which ends it.
    for (const MenuEntry& e : entries)
        out.append(QVariantMap{
            {QStringLiteral("key"), e.key},
            {QStringLiteral("label"), e.label},
            {QStringLiteral("enabled"), e.enabled},
            {QStringLiteral("reason"), e.reason},
            {QStringLiteral("destructive"), e.destructive},
            {QStringLiteral("divider"), e.isDivider()},
            {QStringLiteral("submenu"), e.submenu},
            {QStringLiteral("children"), toVariant(e.children)},
        });
    return out;
}

} // namespace

FileContextMenuModel::FileContextMenuModel(QObject* parent) : FileContextMenuModel(FileActions::shared(), parent) {}

FileContextMenuModel::FileContextMenuModel(FileActions& actions, QObject* parent)
    : QObject(parent), m_actions(actions)
{
}

QVariantList FileContextMenuModel::entries(const QString& path) const
{
    const auto item = m_actions.browser().itemFor(path);
    if (!item)
        return {};
    return toVariant(FileContextMenu(m_actions).entries(*item));
}

void FileContextMenuModel::choose(const QString& path, const QString& key)
{
    if (const auto item = m_actions.browser().itemFor(path))
        FileContextMenu(m_actions).choose(*item, key);
}

} // namespace qm

#include "moc_FileContextMenuModel.cpp"
