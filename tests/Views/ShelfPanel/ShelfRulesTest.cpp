// The shelf views' decisions as tables: a row's folder line, when a shelf may be deleted, the
// editor's name rules and the action bar's states.
#include "ShelfPanel/ShelfRules.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <utility>

using namespace qm;

TEST(ShelfRules, FolderLineAndDeletion)
{
    // The line is the parent folder's own name, not its path. A file directly under the root gives
    // "/", and a trailing slash is ignored, so "/home/ann/Photos/" gives "ann" rather than
    // "Photos".
    const QList<QPair<QString, QString>> folders{
        {"/home/ann/Projects/plan.txt", "Projects"},
        {"/plan.txt", "/"},
        {"/home/ann/Photos/", "ann"},
        {"/a b/c d.txt", "a b"},
    };
    for (const auto& [path, folder] : folders) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ShelfRules::folderLine(path), folder);
    }
    // Deletion is allowed from two shelves up, which keeps the last one from being removed.
    EXPECT_FALSE(ShelfRules::canDelete(0));
    EXPECT_FALSE(ShelfRules::canDelete(1));
    EXPECT_TRUE(ShelfRules::canDelete(2));
}

TEST(ShelfRules, EditorNames)
{
    struct Case {
        QString typed;
        QString trimmed;
        bool canSave;
        // The key is the trimmed name, so padding does not change it, and a blank name falls back
        // to "Shelf". Inner spaces stay, as in "a  b".
        QString tintKey;
    };
    const QList<Case> cases{
        {"", "", false, "Shelf"},
        {"   \n\t ", "", false, "Shelf"},
        {"  Client work \n", "Client work", true, "Client work"},
        {"a  b", "a  b", true, "a  b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(ShelfRules::trimmedName(c.typed), c.trimmed);
        EXPECT_EQ(ShelfRules::canSave(c.typed), c.canSave);
        EXPECT_EQ(ShelfRules::tintKey(c.typed), c.tintKey);
    }
}

TEST(ShelfRules, ActionBar)
{
    const QString cannot = QString::fromUtf8("Open a folder first — Favorites, collections and the dashboard can’t receive files.");
    struct Case {
        const char* name;
        int items;
        bool receives;
        QString location;
        // The first flag follows the item count and the second follows receives, independently: an
        // empty shelf over a usable folder gives false, true. When the place cannot receive files,
        // the same explanation fills both texts.
        ShelfRules::ActionBar bar;
    };
    const QList<Case> cases{
        {"empty shelf", 0, true, "/home/ann/Projects", {false, true, "Destination: Projects", ""}},
        {"a folder shown", 3, true, "/home/ann/Projects", {true, true, "Destination: Projects", ""}},
        {"the root", 1, true, "/", {true, true, "Destination: /", ""}},
        {"the dashboard", 3, false, "/home/ann", {true, false, cannot, cannot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShelfRules::actionBar(c.items, c.receives, c.location), c.bar);
    }
}
