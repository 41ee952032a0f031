/*
 * Sets up a browser with six known rows and a click router whose clock, double-click action and
 * modal state are plain members, so a test changes them by assignment. press() and key() turn
 * short arguments into an event and send it through the router, which works on the file actions.
 * Playing and opening the inspector end in callbacks that leave their traces in played, playQueue
 * and inspected. The rows are records only and need no files on disk.
 */
#pragma once

// A browser listing plain records, a router on a hand-turned clock and file actions
// over services of its own, for the router and menu tables.

#include "BrowserFixtures.h"
#include "Core/FolderView/FileActions.h"
#include "Core/FolderView/FileClickDispatcher.h"
#include "Core/FolderView/FolderViewServices.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace foldertest {

using browsertest::file;
using browsertest::folder;

class RouterFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        browser = browsertest::openBrowser(qmtest::makeTempDir(QStringLiteral("fv")), settings);
        actions = std::make_unique<qm::FileActions>(*browser, services, qm::FileOperationQueue::shared());
        // The callbacks read the members on every call, so a change to now takes effect at once:
        // adding 300 stays within the 400 ms interval, adding 500 does not.
        router = std::make_unique<qm::FileClickDispatcher>(
            qm::FileClickDispatcher::Environment{
                .nowMs = [this] { return now; },
                .doubleClickIntervalMs = [] { return 400; },
                .doubleClickAction = [this] { return action; },
                .modalWindowOpen = [this] { return modalWindow; },
            },
            *actions);
        services.play = [this](const qm::FileItem& item, const QList<qm::FileItem>& queue) {
            played = item.name;
            playQueue = browsertest::names(queue);
        };
        services.openInspector = [this] { ++inspected; };
        // Rows A B C D E and the folder Music, sorted by name.
        QList<qm::FileItem> items;
        for (const char* name : {"A", "B", "C", "D", "E"})
            items.append(file(QString::fromLatin1(name)));
        items.append(folder(QStringLiteral("Music")));
        browser->setItems(items);
    }

    qm::FileItem row(const char* name) const
    {
        for (const qm::FileItem& item : browser->visibleItems())
            if (item.name == QLatin1String(name))
                return item;
        ADD_FAILURE() << "no row " << name;
        return {};
    }
    // Paths of the rows as the tests expect them: "A" gives "/f/A".
    static QString id(const char* name) { return QStringLiteral("/f/") + QLatin1String(name); }
    QSet<QString> ids(std::initializer_list<const char*> names) const
    {
        QSet<QString> out;
        for (const char* name : names)
            out.insert(id(name));
        return out;
    }

    // Neither the clock nor the click count moves by itself; for a double click the test passes
    // count 2 and sets now as needed.
    qm::FileClickDispatcher::PressResult press(const char* name, QPointF at = {10, 10},
                                               Qt::KeyboardModifiers mods = Qt::NoModifier, int count = 1)
    {
        return router->press(*browser, row(name), qm::ClickPress{at, count, mods, true});
    }
    bool key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}, int pageRows = 1)
    {
        qm::KeyPress event;
        event.key = k;
        event.modifiers = mods;
        event.text = text;
        event.pageRows = pageRows;
        return router->key(*browser, event);
    }

    browsertest::TestSettings settings;
    std::unique_ptr<qm::Browser> browser;
    qm::FolderViewServices services;
    std::unique_ptr<qm::FileActions> actions;
    // Built over actions and declared after it, so it is destroyed first.
    std::unique_ptr<qm::FileClickDispatcher> router;
    qint64 now = 100'000;
    bool modalWindow = false;
    qm::DoubleClickAction action = qm::DoubleClickAction::open;
    QString played;
    QStringList playQueue;
    int inspected = 0;
};

} // namespace foldertest
