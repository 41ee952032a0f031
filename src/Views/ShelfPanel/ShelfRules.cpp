/*
 * Works out the shelf's texts and the state of its action bar from plain values, without touching
 * a store.
 */
#include "ShelfRules.h"

#include <QCoreApplication>

namespace qm::ShelfRules {

namespace {

QString shelfRulesText(const char* text) { return QCoreApplication::translate("ShelfSection", text); }

// "/a/b/" loses its end slash and gives "b"; "/" and an empty path both give "/".
QString shelfRulesLastComponent(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.isEmpty() ? QStringLiteral("/") : last;
}

} // namespace

QString folderLine(const QString& path)
{
    QString clean = path;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    // For "/a/b/c/" the last slash of the cleaned path is at 4, which leaves "/a/b" and so "b". An
    // item directly under the root (slash at 0) or a path without a slash (-1) gives "/".
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QStringLiteral("/");
    return shelfRulesLastComponent(clean.left(slash));
}

QString trimmedName(const QString& typed) { return typed.trimmed(); }

QString tintKey(const QString& typed)
{
    const QString name = trimmedName(typed);
    // A name of spaces alone counts as empty and gets the fallback key.
    return name.isEmpty() ? QStringLiteral("Shelf") : name;
}

QString cannotReceiveText()
{
    return shelfRulesText("Open a folder first \u2014 Favorites, collections and the dashboard can\u2019t receive files.");
}

ActionBar actionBar(int items, bool canReceiveFiles, const QString& location)
{
    ActionBar bar;
    bar.enabled = items > 0;
    // Independent of the item count: an empty shelf can have moveCopy set while enabled is false.
    bar.moveCopy = canReceiveFiles;
    bar.destination = canReceiveFiles ? shelfRulesText("Destination: %1").arg(shelfRulesLastComponent(location))
                                      : cannotReceiveText();
    bar.tooltip = canReceiveFiles ? QString() : cannotReceiveText();
    return bar;
}

} // namespace qm::ShelfRules
