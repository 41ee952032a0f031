// The session walk's actions, in four groups (rows, places, files, screens): each offered when the
// scene a step starts from allows it, each sending real keys and clicks through the window and waiting
// for what they must bring about. How to add one: tests/README.md, "The session walk".
#include "SessionWalk.h"

#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Window/WindowPresenter.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

using namespace qm;

namespace qmtest {

// Select by click, Ctrl-click, Shift-click and arrows; the row menu (an entry picked, or Escape);
// open a folder with a double click or Return.
void SessionWalk::offerRowActions(QList<WalkAction>& actions, const WalkScene& scene)
{
    Browser& b = Browser::shared();
    if (!scene.rows.isEmpty()) {
        for (const auto& [label, modifiers] : {std::pair{"click", Qt::KeyboardModifiers{}},
                                               std::pair{"Ctrl-click", Qt::KeyboardModifiers{Qt::ControlModifier}},
                                               std::pair{"Shift-click", Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
            actions.append({label, [&, modifiers = modifiers, label = label] {
                const auto& [path, item] = scene.rows[pick(scene.rows.size())];
                record(QStringLiteral("%1 %2").arg(label, shortName(path)));
                clickAt(item, modifiers);
                // A typed search applies a moment after the keys: a row it leaves out may go under the
                // pointer, and the click lands on what took its place.
                const auto stillShown = [&] {
                    return std::any_of(b.visibleItems().begin(), b.visibleItems().end(),
                                       [&](const FileItem& item) { return item.path == path; });
                };
                if (modifiers == Qt::NoModifier && !waitFor([&] { return b.selection() == path || !stillShown(); })) {
                    ADD_FAILURE() << "a click did not select " << shortName(path).toStdString();
                    return false;
                }
                return true;
            }});
        }
        actions.append({"arrow", [&] {
            const bool down = random() % 2;
            const bool shift = random() % 3 == 0;
            record(QStringLiteral("%1%2").arg(shift ? "Shift+" : "", down ? "Down" : "Up"));
            key(down ? Qt::Key_Down : Qt::Key_Up, shift ? Qt::ShiftModifier : Qt::NoModifier);
            return true;
        }});
        actions.append({"row menu", [&] { return rowMenu(scene); }});
    }
    QList<QPair<QString, QQuickItem*>> folders;
    for (const auto& row : scene.rows)
        if (QFileInfo(row.first).isDir() && QFileInfo(row.first).isReadable() && QFileInfo(row.first).isExecutable())
            folders.append(row);
    if (!folders.isEmpty()) {
        actions.append({"double click a folder", [&, folders] {
            const auto& [path, item] = folders[pick(folders.size())];
            record(QStringLiteral("double click %1").arg(shortName(path)));
            QTest::mouseDClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            if (!waitFor([&] { return b.location() == path && !b.isListing(); })) {
                ADD_FAILURE() << "the folder did not open: " << shortName(path).toStdString() << " at " << shortName(b.location()).toStdString();
                return false;
            }
            return true;
        }});
    }
    if (scene.folderShown && scene.folderSelected && QFileInfo(scene.single->path).isExecutable()) {
        actions.append({"Return", [&] {
            const QString path = scene.single->path;
            record(QStringLiteral("Return (opens %1)").arg(shortName(path)));
            key(Qt::Key_Return);
            if (!waitFor([&] { return b.location() == path && !b.isListing(); })) {
                ADD_FAILURE() << "Return did not open " << shortName(path).toStdString();
                return false;
            }
            return true;
        }});
    }
}

// The row menu of a shown row: an entry picked among those that keep the walk inside the home and
// the program (no other program opened, nothing played), or Escape.
bool SessionWalk::rowMenu(const WalkScene& scene)
{
    const auto& [path, item] = scene.rows[pick(scene.rows.size())];
    const bool escape = random() % 3 == 0;
    clickAt(item, {}, Qt::RightButton);
    if (!waitFor([&] { return popupOpen(); })) {
        record(QStringLiteral("right click %1").arg(shortName(path)));
        ADD_FAILURE() << "the row menu did not open";
        return false;
    }
    QStringList safe = {QStringLiteral("quickLook"), QStringLiteral("favorite"), QStringLiteral("copy"), QStringLiteral("shelf")};
    if (scene.writable)
        safe += {QStringLiteral("rename"), QStringLiteral("paste"), QStringLiteral("trash")};
    QList<QQuickItem*> entries;
    // The menu is laid out, and placed where it fits, over its first frames: its entries are read
    // once they stand still.
    untilStill([&] {
        entries = shownWhere(window->contentItem(), [&](QQuickItem* entry) {
            return entry->inherits("QQuickMenuItem") && entry->isEnabled() && entry->width() > 0
                   && safe.contains(entry->property("key").toString());
        });
        QString where;
        for (QQuickItem* entry : entries) {
            const QRectF at = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
            where += QStringLiteral("%1@%2,%3,%4,%5|").arg(entry->property("key").toString()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        }
        return where;
    });
    if (escape || entries.isEmpty()) {
        record(QStringLiteral("right click %1, then Escape").arg(shortName(path)));
        key(Qt::Key_Escape);
    } else {
        QQuickItem* entry = entries[pick(entries.size())];
        record(QStringLiteral("right click %1, pick \"%2\"").arg(shortName(path), entry->property("text").toString()));
        const QString chosen = entry->property("key").toString();
        clickAt(entry);
        // What comes of it comes before the next step: the Trash question, the preview.
        const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
        if (chosen == QLatin1String("trash") && !waitFor([&] { return shownItem("trashDialog") != nullptr; })) {
            ADD_FAILURE() << "Move to Trash asked nothing";
            return false;
        }
        if (chosen == QLatin1String("quickLook") && !waitFor([&] { return presenter.previewItem().has_value(); })) {
            ADD_FAILURE() << "Preview showed nothing";
            return false;
        }
    }
    if (!waitFor([&] { return !popupOpen() || !onTop().isEmpty(); })) {
        ADD_FAILURE() << "the row menu stayed open";
        return false;
    }
    return true;
}

// Up, back, forward; the Home place; kind chips; list and grid; a typed search and a deep search;
// a column's title.
void SessionWalk::offerPlaceActions(QList<WalkAction>& actions, const WalkScene& scene)
{
    Browser& b = Browser::shared();
    if (scene.folderShown && b.location() != home && scene.writable) {
        actions.append({"Alt+Up", [&] {
            const QString up = QFileInfo(b.location()).path();
            record(QStringLiteral("Alt+Up"));
            key(Qt::Key_Up, Qt::AltModifier);
            if (!waitFor([&] { return b.location() == up && !b.isListing(); })) {
                ADD_FAILURE() << "Alt+Up did not open " << shortName(up).toStdString();
                return false;
            }
            return true;
        }});
    }
    actions.append({"Alt+Left", [&] { record("Alt+Left"); key(Qt::Key_Left, Qt::AltModifier); return true; }});
    actions.append({"Alt+Right", [&] { record("Alt+Right"); key(Qt::Key_Right, Qt::AltModifier); return true; }});
    actions.append({"home place", [&] {
        QQuickItem* place = shownItem(QStringLiteral("place:") + QDir::homePath());
        record("click the Home place");
        if (!place) {
            ADD_FAILURE() << "no Home place in the sidebar";
            return false;
        }
        clickAt(place);
        if (!waitFor([&] { return b.location() == home && !b.isListing() && !b.showStorage() && !b.showDuplicates(); })) {
            ADD_FAILURE() << "the Home place did not open the home";
            return false;
        }
        return true;
    }});
    if (!scene.folderShown)
        return;
    if (const QList<QQuickItem*> chips = shownNamedLike(QStringLiteral("kindChip_")); !chips.isEmpty()) {
        actions.append({"kind chip", [&, chips] {
            QQuickItem* chip = chips[pick(chips.size())];
            record(QStringLiteral("click %1").arg(chip->objectName()));
            clickAt(chip);
            return true;
        }});
    }
    for (const char* mode : {"listChip", "gridChip"}) {
        if (QQuickItem* chip = shownItem(mode)) {
            actions.append({mode, [&, chip, mode] {
                record(QStringLiteral("click %1").arg(mode));
                clickAt(chip);
                const ViewMode wanted = mode == QLatin1String("listChip") ? ViewMode::list : ViewMode::grid;
                if (!waitFor([&] { return b.viewMode() == wanted; })) {
                    ADD_FAILURE() << mode << " did not switch the view" << whatIsAt(chip);
                    return false;
                }
                return true;
            }});
        }
    }
    actions.append({"search", [&] {
        const QChar letter = QChar(u"aeinot"[pick(6)]);
        record(QStringLiteral("Ctrl+F, type %1, Escape").arg(letter));
        key(Qt::Key_F, Qt::ControlModifier);
        type(QString(letter));
        key(Qt::Key_Escape);
        return true;
    }});
    if (inHome(b.location())) {
        actions.append({"deep search", [&] {
            static const char* const terms[] = {"no", "in", "du", "ca", "tx", "to"};
            const QString term = QString::fromLatin1(terms[pick(6)]);
            record(QStringLiteral("Ctrl+F, Ctrl+A, type %1, Return (deep search), Escape").arg(term));
            key(Qt::Key_F, Qt::ControlModifier);
            key(Qt::Key_A, Qt::ControlModifier);
            type(term);
            key(Qt::Key_Return);
            if (!waitFor([&] { return !b.isSearchingDeep() && b.deepResults().has_value(); })) {
                ADD_FAILURE() << "the deep search brought nothing back";
                return false;
            }
            key(Qt::Key_Escape);
            return true;
        }});
    }
    // The titles scroll away with the rows: only those in the view's bounds can be clicked.
    QList<QQuickItem*> titles = shownNamedLike(QStringLiteral("title_"));
    titles.removeIf([&](const QQuickItem* title) { return !inView(title); });
    if (b.viewMode() == ViewMode::list && !titles.isEmpty()) {
        actions.append({"sort by a column", [&, titles] {
            QQuickItem* title = titles[pick(titles.size())];
            const auto before = std::pair{b.sort(), b.ascending()};
            record(QStringLiteral("click the column title %1").arg(title->objectName().mid(6)));
            clickAt(title);
            if (!waitFor([&] { return std::pair{b.sort(), b.ascending()} != before; })) {
                ADD_FAILURE() << "the column title did not sort";
                return false;
            }
            return true;
        }});
    }
}

// Preview; F2 then Escape or a new name; copy, cut, paste; Delete then Return or Escape; undo, redo.
void SessionWalk::offerFileActions(QList<WalkAction>& actions, const WalkScene& scene)
{
    Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    FileOperationQueue& queue = FileOperationQueue::shared();
    if (scene.folderShown && scene.single && !scene.single->isDirectory) {
        actions.append({"preview", [&] {
            record(QStringLiteral("Space (preview %1), Escape").arg(shortName(scene.single->path)));
            key(Qt::Key_Space);
            if (!waitFor([&] { return presenter.previewItem().has_value(); })) {
                ADD_FAILURE() << "Space did not preview " << shortName(scene.single->path).toStdString();
                return false;
            }
            key(Qt::Key_Escape);
            if (!waitFor([&] { return !presenter.previewItem().has_value() && !shownItem("previewSheet"); })) {
                ADD_FAILURE() << "Escape did not close the preview";
                return false;
            }
            return true;
        }});
    }
    // F2 edits the name in place in the list, in its row brought into view; an item the list has no
    // row for (a typed search or a kind hides it) goes to the rename sheet, as in the grid (an action
    // of its own).
    const auto listsRow = [&](const QString& path) {
        return std::any_of(b.visibleItems().begin(), b.visibleItems().end(), [&](const FileItem& item) { return item.path == path; });
    };
    if (scene.single && scene.writable && b.viewMode() == ViewMode::list && !listsRow(scene.single->path)) {
        actions.append({"F2 on an unlisted item", [&] {
            record(QStringLiteral("F2 on %1 (no row lists it: the rename sheet)").arg(shortName(scene.single->path)));
            return f2InTheGrid();
        }});
    } else if (scene.single && scene.writable && b.viewMode() == ViewMode::list) {
        actions.append({"rename", [&] {
            const bool give = random() % 2;
            const QString path = scene.single->path;
            record(give ? QStringLiteral("F2 on %1, End, type _r, Return").arg(shortName(path))
                        : QStringLiteral("F2 on %1, Escape").arg(shortName(path)));
            key(Qt::Key_F2);
            if (!waitFor([&] { return shownItem("renameField") != nullptr; })) {
                QQuickItem* row = findShownRow(content(), path);
                ADD_FAILURE() << "F2 did not show the name field"
                              << (row ? whatIsAt(row) : std::string(" (the row is not shown)"));
                return false;
            }
            if (give) {
                key(Qt::Key_End);
                type(QStringLiteral("_r"));
                key(Qt::Key_Return);
            } else {
                key(Qt::Key_Escape);
            }
            if (!waitFor([&] { return shownItem("renameField") == nullptr; })) {
                ADD_FAILURE() << "the name field stayed up";
                return false;
            }
            return true;
        }});
    }
    if (scene.folderShown && !scene.selected.isEmpty()) {
        actions.append({"Ctrl+C", [&] { record("Ctrl+C"); key(Qt::Key_C, Qt::ControlModifier); return true; }});
        if (scene.writable)
            actions.append({"Ctrl+X", [&] { record("Ctrl+X"); key(Qt::Key_X, Qt::ControlModifier); return true; }});
    }
    if (scene.writable && b.query().isEmpty())
        actions.append({"Ctrl+V", [&] { record("Ctrl+V"); key(Qt::Key_V, Qt::ControlModifier); return true; }});
    if (!scene.selected.isEmpty() && scene.writable) {
        actions.append({"Delete", [&] {
            const bool confirm = random() % 2;
            record(confirm ? "Delete, Return (move to the Trash)" : "Delete, Escape");
            return deleteAndAnswer(confirm);
        }});
    }
    if (queue.canUndo())
        actions.append({"Ctrl+Z", [&] { record("Ctrl+Z"); key(Qt::Key_Z, Qt::ControlModifier); return true; }});
    if (queue.canRedo())
        actions.append({"Ctrl+Shift+Z", [&] { record("Ctrl+Shift+Z"); key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); return true; }});
}

// F2 in the grid (its cells have no name field), or on an item no row of the list shows: the rename
// sheet comes (Escape answers it at the next step).
bool SessionWalk::f2InTheGrid()
{
    key(Qt::Key_F2);
    if (!waitFor([&] { return shownItem("batchRenameSheet") != nullptr; })) {
        ADD_FAILURE() << "F2 in the grid showed nothing";
        return false;
    }
    return true;
}

// Delete, then the Trash question answered: Return moves the selection to the Trash (and it leaves
// the selection once gone), Escape keeps it.
bool SessionWalk::deleteAndAnswer(bool confirm)
{
    const Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    const QStringList going = b.selectedURLs();
    key(Qt::Key_Delete);
    if (!waitFor([&] { return shownItem("trashDialog") != nullptr; })) {
        ADD_FAILURE() << "Delete asked nothing";
        return false;
    }
    key(confirm ? Qt::Key_Return : Qt::Key_Escape);
    if (!waitFor([&] { return !presenter.hasPendingTrash() && !shownItem("trashDialog"); })) {
        ADD_FAILURE() << "the Trash question stayed up";
        return false;
    }
    if (confirm && !waitFor([&] {
            return !FileOperationQueue::shared().hasActive()
                   && std::none_of(going.begin(), going.end(), [&](const QString& path) { return b.selected().contains(path); });
        })) {
        QStringList stays;
        for (const QString& path : going) {
            if (!b.selected().contains(path))
                continue;
            const QList<FileItem> found = b.deepResults().value_or(QList<FileItem>{});
            const bool deep = std::any_of(found.begin(), found.end(), [&](const FileItem& item) { return item.path == path; });
            stays.append(QStringLiteral("%1 (%2 on disk%3)").arg(shortName(path), QFileInfo::exists(path) ? "still" : "not",
                                                                 deep ? ", among the deep search's results" : ""));
        }
        ADD_FAILURE() << "what went to the Trash stays selected: " << stays.join(", ").toStdString();
        return false;
    }
    return true;
}

// The dashboard and its cards' lists, the duplicates review, the control panel and its tabs, the
// settings window, the command palette; F2 in the grid.
void SessionWalk::offerScreenActions(QList<WalkAction>& actions, const WalkScene& scene)
{
    Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    if (!b.showStorage()) {
        actions.append({"dashboard", [&] {
            record("click Dashboard in the sidebar");
            QQuickItem* row = qmtest::findShownWhere(content(), [](QQuickItem* item) {
                return item->property("hoverKey").toString() == QLatin1String("sidebar:dashboard");
            });
            if (!row) {
                ADD_FAILURE() << "no Dashboard in the sidebar";
                return false;
            }
            clickAt(row);
            if (!waitFor([&] { return b.showStorage() && shownItem("dashboardScreen"); })) {
                ADD_FAILURE() << "the dashboard did not come";
                return false;
            }
            return true;
        }});
    }
    if (b.showStorage() && shownItem("dashboardScreen")) {
        // The plates and rows that open a list, those in view.
        const QList<QQuickItem*> openers = shownWhere(content(), [&](QQuickItem* item) {
            const QString name = item->objectName();
            const bool opens = (name.startsWith(QLatin1String("healthPlate:")) && item->property("plate").toMap().value("lights").toBool())
                               || (name.startsWith(QLatin1String("reclaimRow:")) && item->property("modelData").toMap().value("pressable").toBool());
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            return opens && centre.y() > 80 && centre.y() < window->height() - 20;
        });
        if (!openers.isEmpty()) {
            actions.append({"a card's list", [&, openers] {
                QQuickItem* opener = openers[pick(openers.size())];
                record(QStringLiteral("click %1, Escape").arg(opener->objectName()));
                clickAt(opener);
                if (!waitFor([&] { return !onTop().isEmpty(); })) {
                    ADD_FAILURE() << opener->objectName().toStdString() << " opened nothing";
                    return false;
                }
                key(Qt::Key_Escape);
                if (!waitFor([&] { return onTop().isEmpty(); })) {
                    ADD_FAILURE() << onTop().toStdString() << " stayed up after Escape";
                    return false;
                }
                return true;
            }});
        }
    }
    if (!b.showDuplicates()) {
        actions.append({"duplicates review", [&] {
            record("Ctrl+Shift+D (the duplicates review)");
            key(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
            if (!waitFor([&] { return b.showDuplicates() && shownItem("duplicatesPane"); })) {
                ADD_FAILURE() << "Ctrl+Shift+D did not show the duplicates review";
                return false;
            }
            // The review's scan (started by it, or by an earlier one) ends before the next step looks:
            // what Escape does there depends on it.
            const DuplicateScanner& scanner = DuplicateScanner::shared();
            if (!waitFor([&] {
                    const QQuickItem* find = shownItem("duplicatesFind");
                    return !scanner.isRunning() && (scanner.hasFinished() || (find && find->isEnabled()));
                })) {
                ADD_FAILURE() << "the duplicates review's scan never ended";
                return false;
            }
            return true;
        }});
    }
    if (shownItem("controlPanel")) {
        for (const char* section : {"details", "shelf", "operations"}) {
            QQuickItem* tab = shownItem(QStringLiteral("tab_") + section);
            if (!tab)
                continue;
            actions.append({"control panel tab", [&, tab, section] {
                // A click shows the tab's section, or (the panel split) adds it or takes it away; the
                // last section shown stays.
                ControlPanelStore& panel = ControlPanelStore::shared();
                const QStringList before = panel.visibleNames();
                record(QStringLiteral("click the %1 tab").arg(section));
                // The panel may still slide, or a narrow window may be dropping it: click the tab once it
                // stands still, and only where the window shows it.
                const QPointer<QQuickItem> shown(tab);
                QPointF last(-1e9, -1e9);
                const bool still = waitFor([&] {
                    if (!shown || !shown->isVisible())
                        return true;
                    const QPointF at = shown->mapToScene(QPointF(0, 0));
                    const bool same = at == last;
                    last = at;
                    return same;
                });
                const QRectF area(0, 0, window->width(), window->height());
                if (!still || !shown || !shown->isVisible() || !shownItem("controlPanel")
                    || !area.contains(shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())))) {
                    record(QStringLiteral("(the %1 tab left the window before the click: no click)").arg(section));
                    return true;
                }
                clickAt(tab);
                if (!waitFor([&] { return panel.visibleNames() != before || before == QStringList{QString::fromLatin1(section)}; })) {
                    ADD_FAILURE() << "the " << section << " tab changed nothing"
                                  << (shown ? whatIsAt(shown) : std::string(" (the panel holding the tab went)"));
                    return false;
                }
                return true;
            }});
        }
    }
    // The folder toolbar's control panel button.
    if (QQuickItem* toggle = scene.folderShown ? shownItem("panelButton") : nullptr) {
        actions.append({"control panel button", [&, toggle] {
            const bool open = ControlPanelStore::shared().isOpen();
            record(open ? "click the control panel button (closes it)" : "click the control panel button (opens it)");
            clickAt(toggle);
            // The panel slides in or out: what lies beside it moves until it has.
            if (!waitFor([&] { return ControlPanelStore::shared().isOpen() != open && panelAtRest(); })) {
                ADD_FAILURE() << "the control panel button did nothing" << whatIsAt(toggle);
                return false;
            }
            return true;
        }});
    }
    actions.append({"settings", [&] {
        record("Ctrl+, (settings), Escape in the settings window");
        key(Qt::Key_Comma, Qt::ControlModifier);
        if (!waitFor([&] { return delegate->settingsWindow() && delegate->settingsWindow()->isActive(); })) {
            ADD_FAILURE() << "Ctrl+, did not bring the settings window";
            return false;
        }
        key(Qt::Key_Escape);
        if (!waitFor([&] { return !delegate->settingsWindow()->isVisible(); })) {
            ADD_FAILURE() << "Escape did not close the settings window";
            return false;
        }
        return backToTheWindow();
    }});
    actions.append({"palette", [&] {
        // Commands that stay in the program and in the home (no other program, no hidden files).
        static const char* const words[] = {"storage", "switch", "operations", "shelf", "duplicates", "favorites"};
        const bool run = random() % 2;
        const QString word = QString::fromLatin1(words[pick(6)]);
        record(run ? QStringLiteral("Ctrl+K, type %1, Return").arg(word) : QStringLiteral("Ctrl+K, type %1, Escape").arg(word));
        key(Qt::Key_K, Qt::ControlModifier);
        if (!waitFor([&] { return presenter.showCommandCenter(); })) {
            ADD_FAILURE() << "Ctrl+K did not open the palette";
            return false;
        }
        type(word);
        QQuickItem* list = shownItem("commandCenterList");
        auto* model = list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
        if (run && !waitFor([&] { return model && model->rowCount() > 0 && !model->property("searching").toBool(); })) {
            ADD_FAILURE() << "the palette found nothing for " << word.toStdString();
            return false;
        }
        // Return runs the highlighted row; one that cannot run now (Show Favorites with none) leaves
        // the palette up, and Escape closes it.
        const bool runnable = run && model->data(model->index(model->property("highlighted").toInt(), 0),
                                                 model->roleNames().key("runnable")).toBool();
        if (run && !runnable)
            record(QStringLiteral("(the first row cannot run now: Escape)"));
        key(runnable ? Qt::Key_Return : Qt::Key_Escape);
        // (Show Shelf, Show Operations slide the control panel in.)
        if (!waitFor([&] { return !presenter.showCommandCenter() && !shownItem("commandCenterView") && panelAtRest(); })) {
            ADD_FAILURE() << (runnable ? "Return" : "Escape") << " did not close the palette";
            return false;
        }
        return true;
    }});
    if (scene.folderShown && scene.single && b.viewMode() == ViewMode::grid) {
        actions.append({"F2 in the grid", [&] {
            record(QStringLiteral("F2 on %1 (the grid: the rename sheet)").arg(shortName(scene.single->path)));
            return f2InTheGrid();
        }});
    }
}

} // namespace qmtest
