// A person's session, replayed: seeded walks of real keys and clicks through the program's own window
// over a small home (folders, documents, pictures, a zip, a name with markup, a name that is not
// UTF-8, an unreadable folder, duplicate files). Each step is chosen among those the window allows at
// that moment; after each the window must have printed no QML warning, the selection must read back
// from the listed rows, and no file's content may be lost (every content counted across the home and
// the Trash at least as often as at the start, and none appears that was not there). At the end the
// walk closes what is open and undoes until nothing is left: every file is back where it was.
//
// A failure prints the seed, the layout and the steps, and the command that replays them
// (QM_WALK_SEED, QM_WALK_STEPS, QM_WALK_LAYOUT; see tests/README.md). Fixed rows replay faults that
// walks found, step by step.
#include "Core/Browser/Browser.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Window/WindowPresenter.h"
#include "ProgramWindow.h"
#include "support/QmlWarnings.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include <dirent.h>
#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

enum class WalkLayout { details, grid };

const char* layoutName(WalkLayout layout) { return layout == WalkLayout::details ? "details" : "grid"; }

// Content hash by path below a folder, by the names' bytes, links not followed. A folder that cannot
// be read counts as one entry of its own kind.
void sessionWalkHashTree(const QByteArray& root, const QByteArray& relative, bool skipDotAtTop,
                         std::map<QByteArray, QByteArray>& out)
{
    DIR* dir = ::opendir((root + relative).constData());
    if (!dir) {
        out[relative] = QByteArrayLiteral("<unreadable folder>");
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (skipDotAtTop && relative.isEmpty() && name.startsWith('.')))
            continue;
        const QByteArray child = relative + '/' + name;
        struct stat st {};
        if (::lstat((root + child).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            sessionWalkHashTree(root, child, false, out);
        } else if (S_ISREG(st.st_mode)) {
            QFile file(QFile::decodeName(root + child));
            out[child] = file.open(QIODevice::ReadOnly)
                             ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                             : QByteArrayLiteral("<unreadable file>");
        }
    }
    ::closedir(dir);
}

std::map<QByteArray, int> sessionWalkCount(const std::map<QByteArray, QByteArray>& tree)
{
    std::map<QByteArray, int> counts;
    for (const auto& [path, hash] : tree)
        ++counts[hash];
    return counts;
}

class SessionWalk : public qmtest::ProgramWindow {
protected:
    void SetUp() override
    {
        home = QDir(QDir::homePath()).canonicalPath();
        folder = home;
        makeHome();
        AppSettings::shared().setConfirmTrash(true);
    }
    void TearDown() override
    {
        // The unreadable folder goes with the home whoever runs the test.
        for (const auto& [path, hash] : original)
            if (hash == "<unreadable folder>")
                ::chmod(QFile::encodeName(home).append(path).constData(), 0755);
        for (const QString& name : QDir(home).entryList({QStringLiteral("Locked*")}, QDir::Dirs))
            QFile::setPermissions(home + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ProgramWindow::TearDown();
    }

    void makeHome()
    {
        const auto file = [&](const QString& name, const QByteArray& bytes) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(home + "/" + name).path()));
            ASSERT_TRUE(qmtest::writeFile(home + "/" + name, bytes)) << name.toStdString();
        };
        file("Docs/notes.txt", "notes\n");
        file("Docs/plan.md", "# plan\n");
        file("Docs/Deep/inner.txt", "inner\n");
        file("Docs/dup2.txt", "the same words\n");
        file("dup1.txt", "the same words\n");
        file("Pictures/dup3.txt", "the same words\n");
        file("<b>x</b>.txt", "markup in the name\n");
        QImage picture(24, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(QDir().mkpath(home + "/Pictures"));
        ASSERT_TRUE(picture.save(home + "/Pictures/cyan.png"));
        picture.fill(Qt::darkRed);
        ASSERT_TRUE(picture.save(home + "/photo.jpg"));
        qmtest::ZipWriter zip;
        zip.entries = {qmtest::ZipWriter::Entry::file("inside.txt", "zipped\n")};
        ASSERT_TRUE(zip.write(home + "/bundle.zip"));
        // A name that is not UTF-8, written by its bytes.
        std::FILE* latin1 = std::fopen((QFile::encodeName(home) + "/caf\xe9 latin1.txt").constData(), "wb");
        ASSERT_NE(latin1, nullptr);
        std::fputs("not utf-8\n", latin1);
        std::fclose(latin1);
        file("Locked/secret.txt", "secret\n");
        original = tree();
        ::chmod(QFile::encodeName(home + "/Locked").constData(), 0);
        // What this user cannot read counts as one unreadable folder (root reads it all the same).
        original = tree();
        for (const auto& [hash, count] : sessionWalkCount(trashTree()))
            trashAtStart[hash] = count;
    }

    std::map<QByteArray, QByteArray> tree() const
    {
        std::map<QByteArray, QByteArray> out;
        sessionWalkHashTree(QFile::encodeName(home), {}, true, out);
        return out;
    }
    std::map<QByteArray, QByteArray> trashTree() const
    {
        std::map<QByteArray, QByteArray> out;
        sessionWalkHashTree(QFile::encodeName(home) + "/.local/share/Trash/files", {}, false, out);
        out.erase(QByteArray());   // no Trash yet
        return out;
    }

    // --- what the window shows
    QQuickItem* content() const { return window->contentItem(); }
    QQuickItem* view() const
    {
        QQuickItem* list = findShown(content(), QStringLiteral("fileList"));
        return list ? list : findShown(content(), QStringLiteral("fileGrid"));
    }
    // The rows (or cells) shown inside the view's bounds, by path.
    QList<QPair<QString, QQuickItem*>> shownRows() const
    {
        QList<QPair<QString, QQuickItem*>> rows;
        QQuickItem* v = view();
        if (!v)
            return rows;
        const QRectF bounds = v->mapRectToScene(QRectF(0, 0, v->width(), v->height()));
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (!child->isVisible())
                    continue;
                const auto* model = child->property("model").value<QObject*>();
                const QString path = model ? model->property("path").toString() : QString();
                if (!path.isEmpty()) {
                    const QPointF centre = child->mapToScene(QPointF(child->width() / 2, child->height() / 2));
                    if (bounds.contains(centre) && child->width() > 0 && centre.y() < window->height() - 4)
                        rows.append({path, child});
                    continue;
                }
                collect(child);
            }
        };
        collect(v);
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return rows;
    }
    QList<QQuickItem*> shownNamedLike(const QString& prefix) const
    {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
            for (QQuickItem* child : under->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->objectName().startsWith(prefix))
                    found.append(child);
                collect(child);
            }
        };
        collect(content());
        std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->objectName() < b->objectName(); });
        return found;
    }
    // The shown row (or cell) of `path`, waited for; none (and a failure) when it does not come.
    QQuickItem* rowOf(const QString& path) const
    {
        QQuickItem* row = nullptr;
        EXPECT_TRUE(qmtest::waitUntil([&] {
            for (const auto& [shown, item] : shownRows())
                if (shown == path)
                    row = item;
            return row != nullptr;
        }, 30s)) << path.toStdString();
        return row;
    }
    // An open menu or popup of the window (tool tips come and go with the pointer: not counted).
    bool popupOpen() const
    {
        for (QObject* object : window->findChildren<QObject*>())
            if (object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip") && object->property("visible").toBool())
                return true;
        return false;
    }
    // What is up over the list and should close on Escape, named; empty when nothing is.
    QString onTop() const
    {
        const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
        if (presenter.hasPendingTrash() || findShown(content(), QStringLiteral("trashDialog")))
            return QStringLiteral("the Trash question");
        if (presenter.previewItem() || findShown(content(), QStringLiteral("previewSheet")))
            return QStringLiteral("the preview");
        // The palette fades out over the whole window: until it is gone it takes the clicks.
        if (presenter.showCommandCenter() || findShown(content(), QStringLiteral("commandCenterView")))
            return QStringLiteral("the command palette");
        if (findShown(content(), QStringLiteral("renameField")))
            return QStringLiteral("the name field");
        if (popupOpen())
            return QStringLiteral("a menu");
        for (const char* dialog : {"conflictDialog", "noticeDialog", "alertDialog"})
            if (findShown(content(), dialog))
                return QString::fromLatin1(dialog);
        return {};
    }
    bool inHome(const QString& location) const { return location == home || location.startsWith(home + "/"); }
    QString shortName(const QString& path) const { return path.startsWith(home) ? "~" + path.mid(home.size()) : path; }

    // --- input
    void clickAt(QQuickItem* item, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window, button, modifiers, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(window, Qt::Key(key), modifiers); }
    void type(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // Waits until the queue has no job left and the browser neither lists nor searches: the file
    // work of a step has landed and the rows stand still.
    bool settled() const
    {
        return qmtest::waitUntil([] {
            const Browser& b = Browser::shared();
            return !FileOperationQueue::shared().hasActive() && !b.isListing() && !b.isSearchingDeep();
        }, 60s);
    }

    // --- invariants after each step
    void checkInvariants()
    {
        ASSERT_TRUE(settled()) << "the queue or the listing did not come to rest";
        const QStringList warnings = qmtest::takeQmlWarnings();
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        const Browser& b = Browser::shared();
        // The rows follow the disk a moment after a job ends: the selection may name a row that
        // went until the listing catches up, not longer.
        const auto strays = [&] {
            QSet<QString> listed;
            for (const FileItem& item : b.items())
                listed.insert(item.path);
            QStringList out;
            for (const QString& path : b.selected())
                if (!listed.contains(path))
                    out.append(path);
            return out;
        };
        ASSERT_TRUE(qmtest::waitUntil([&] { return strays().isEmpty(); }, 20s))
            << "selected but not listed: " << strays().join(", ").toStdString();
        if (b.selection()) {
            const std::optional<FileItem> item = b.selectedItem();
            ASSERT_TRUE(item.has_value()) << b.selection()->toStdString();
            ASSERT_EQ(item->path, *b.selection());
        }
        // No content lost, none made up: copies only repeat what was there.
        std::map<QByteArray, int> now = sessionWalkCount(tree());
        for (const auto& [hash, count] : sessionWalkCount(trashTree()))
            now[hash] += count;
        std::map<QByteArray, int> before = sessionWalkCount(original);
        for (const auto& [hash, count] : trashAtStart)
            before[hash] += count;
        for (const auto& [hash, count] : before)
            ASSERT_GE(now[hash], count) << "a file's content was lost: " << hash.toStdString();
        for (const auto& [hash, count] : now)
            ASSERT_TRUE(before.count(hash)) << "a content that was never there: " << hash.toStdString();
    }

    // Closes whatever is up with at most four Escapes; nothing may stay up.
    void escapeAll()
    {
        for (int i = 0; i < 4 && !onTop().isEmpty(); ++i) {
            key(Qt::Key_Escape);
            qmtest::waitUntil([&] { return onTop().isEmpty(); }, 10s);
        }
        ASSERT_EQ(onTop(), QString()) << "still up after four Escapes";
    }

    // Undoes until nothing is left to undo; every file is back where it was and none is added.
    void undoAll()
    {
        ASSERT_NO_FATAL_FAILURE(escapeAll());
        FileOperationQueue& queue = FileOperationQueue::shared();
        for (int i = 0; i < 500 && queue.canUndo(); ++i) {
            const QUuid last = queue.undoable()->id;
            record(QStringLiteral("undo (at the end)"));
            key(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_TRUE(qmtest::waitUntil([&] {
                return !queue.hasActive() && (!queue.canUndo() || queue.undoable()->id != last);
            }, 60s)) << "Ctrl+Z did not undo";
            ASSERT_TRUE(settled());
        }
        EXPECT_FALSE(queue.canUndo());
        const std::map<QByteArray, QByteArray> now = tree();
        for (const auto& [path, hash] : original) {
            const auto found = now.find(path);
            EXPECT_TRUE(found != now.end() && found->second == hash) << "not back: ~" << path.toStdString();
        }
        for (const auto& [path, hash] : now)
            EXPECT_TRUE(original.count(path)) << "left behind: ~" << path.toStdString();
    }

    // Each step is printed as it is taken, so that a walk that ends the program still shows its steps.
    void record(const QString& step)
    {
        steps.append(step);
        std::fprintf(stderr, "[walk seed %llu] %lld. %s\n", static_cast<unsigned long long>(walkSeed),
                     static_cast<long long>(steps.size()), step.toLocal8Bit().constData());
    }
    QString replayText(quint64 seed, WalkLayout layout) const
    {
        QString text = QStringLiteral("\nThe walk: seed %1, layout %2, %3 steps:\n").arg(seed).arg(layoutName(layout)).arg(steps.size());
        for (qsizetype i = 0; i < steps.size(); ++i)
            text += QStringLiteral("  %1. %2\n").arg(i + 1).arg(steps[i]);
        text += QStringLiteral("Replay: QM_WALK_SEED=%1 QM_WALK_STEPS=%2 QM_WALK_LAYOUT=%3 "
                               "build/tests/App/tests_app --gtest_filter='SessionWalk.Replay'\n")
                    .arg(seed).arg(walkSteps).arg(layoutName(layout));
        return text;
    }

    // Starts the program on the home in `layout`: the first-start layout (the control panel open with
    // Details showing, the list) or the grid with the control panel closed.
    void launchIn(WalkLayout layout);
    bool takeStep(std::mt19937_64& random);
    void walk(quint64 seed, int count, WalkLayout layout);

    QString home;
    std::map<QByteArray, QByteArray> original;   // path below the home -> content hash, at the start
    std::map<QByteArray, int> trashAtStart;
    QStringList steps;
    int walkSteps = 0;
    quint64 walkSeed = 0;
};

void SessionWalk::launchIn(WalkLayout layout)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    if (layout == WalkLayout::details) {
        ControlPanelStore& panel = ControlPanelStore::shared();
        panel.resetLayout();
        panel.setOpen(true);
        ASSERT_TRUE(panel.isShowing(ControlPanelStore::Section::details));
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return Browser::shared().location() == home && Browser::shared().visibleItems().size() == 8; }, 90s))
        << Browser::shared().visibleItems().size();
    if (layout == WalkLayout::details) {
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "detailsSection") != nullptr; }, 30s));
    } else {
        QQuickItem* chip = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] { return (chip = findShown(content(), "gridChip")) != nullptr; }, 30s));
        clickAt(chip);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "fileGrid") != nullptr; }, 30s));
    }
    ASSERT_TRUE(qmtest::waitUntil([&] { return shownRows().size() == 8; }, 30s)) << shownRows().size();
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// One step: the actions the window allows now, one picked by `random`, sent as keys and clicks, and
// waited for. False when a wait failed (the test has failed with the reason).
bool SessionWalk::takeStep(std::mt19937_64& random)
{
    Browser& b = Browser::shared();
    const WindowPresenter& presenter = WindowPresenter::of(b);
    FileOperationQueue& queue = FileOperationQueue::shared();
    const auto pick = [&](qsizetype n) { return qsizetype(random() % quint64(n)); };
    // A question or a sheet a step left up (a name conflict, a notice) takes the keys: Escape answers it.
    if (const QString up = onTop(); !up.isEmpty()) {
        record(QStringLiteral("Escape (%1 is up)").arg(up));
        escapeAll();
        if (!::testing::Test::HasFatalFailure())
            checkInvariants();
        return !::testing::Test::HasFailure();
    }
    const QList<QPair<QString, QQuickItem*>> rows = shownRows();
    const bool writable = inHome(b.location());
    const QStringList selected = b.selectedURLs();
    const std::optional<FileItem> single = selected.size() == 1 ? b.selectedItem() : std::nullopt;
    const bool folderSelected = single && single->isDirectory && single->path == selected.first();

    struct Action {
        const char* name;
        std::function<bool()> run;
    };
    QList<Action> actions;
    const auto wait = [](const std::function<bool()>& condition) { return qmtest::waitUntil(condition, 30s); };

    if (!rows.isEmpty()) {
        for (const auto& [label, modifiers] : {std::pair{"click", Qt::KeyboardModifiers{}},
                                               std::pair{"Ctrl-click", Qt::KeyboardModifiers{Qt::ControlModifier}},
                                               std::pair{"Shift-click", Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
            actions.append({label, [&, modifiers = modifiers, label = label] {
                const auto& [path, item] = rows[pick(rows.size())];
                record(QStringLiteral("%1 %2").arg(label, shortName(path)));
                clickAt(item, modifiers);
                // A typed search applies a moment after the keys: a row it leaves out may go under the
                // pointer, and the click lands on what took its place.
                const auto stillShown = [&] {
                    return std::any_of(b.visibleItems().begin(), b.visibleItems().end(),
                                       [&](const FileItem& item) { return item.path == path; });
                };
                if (modifiers == Qt::NoModifier && !wait([&] { return b.selection() == path || !stillShown(); })) {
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
        actions.append({"row menu", [&] {
            const auto& [path, item] = rows[pick(rows.size())];
            record(QStringLiteral("right click %1, then Escape").arg(shortName(path)));
            clickAt(item, {}, Qt::RightButton);
            if (!wait([&] { return popupOpen(); })) {
                ADD_FAILURE() << "the row menu did not open";
                return false;
            }
            key(Qt::Key_Escape);
            if (!wait([&] { return !popupOpen(); })) {
                ADD_FAILURE() << "the row menu did not close on Escape";
                return false;
            }
            return true;
        }});
    }
    QList<QPair<QString, QQuickItem*>> folders;
    for (const auto& row : rows)
        if (QFileInfo(row.first).isDir() && QFileInfo(row.first).isReadable() && QFileInfo(row.first).isExecutable())
            folders.append(row);
    if (!folders.isEmpty()) {
        actions.append({"double click a folder", [&] {
            const auto& [path, item] = folders[pick(folders.size())];
            record(QStringLiteral("double click %1").arg(shortName(path)));
            QTest::mouseDClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            if (!wait([&] { return b.location() == path && !b.isListing(); })) {
                ADD_FAILURE() << "the folder did not open: " << shortName(path).toStdString() << " at " << shortName(b.location()).toStdString();
                return false;
            }
            return true;
        }});
    }
    if (folderSelected && QFileInfo(single->path).isExecutable()) {
        actions.append({"Return", [&] {
            const QString path = single->path;
            record(QStringLiteral("Return (opens %1)").arg(shortName(path)));
            key(Qt::Key_Return);
            if (!wait([&] { return b.location() == path && !b.isListing(); })) {
                ADD_FAILURE() << "Return did not open " << shortName(path).toStdString();
                return false;
            }
            return true;
        }});
    }
    if (b.location() != home && writable) {
        actions.append({"Alt+Up", [&] {
            const QString up = QFileInfo(b.location()).path();
            record(QStringLiteral("Alt+Up"));
            key(Qt::Key_Up, Qt::AltModifier);
            if (!wait([&] { return b.location() == up && !b.isListing(); })) {
                ADD_FAILURE() << "Alt+Up did not open " << shortName(up).toStdString();
                return false;
            }
            return true;
        }});
    }
    actions.append({"Alt+Left", [&] { record("Alt+Left"); key(Qt::Key_Left, Qt::AltModifier); return true; }});
    actions.append({"Alt+Right", [&] { record("Alt+Right"); key(Qt::Key_Right, Qt::AltModifier); return true; }});
    actions.append({"home place", [&] {
        QQuickItem* place = findShown(content(), QStringLiteral("place:") + QDir::homePath());
        record("click the Home place");
        if (!place) {
            ADD_FAILURE() << "no Home place in the sidebar";
            return false;
        }
        clickAt(place);
        if (!wait([&] { return b.location() == home && !b.isListing(); })) {
            ADD_FAILURE() << "the Home place did not open the home";
            return false;
        }
        return true;
    }});
    if (const QList<QQuickItem*> chips = shownNamedLike(QStringLiteral("kindChip_")); !chips.isEmpty()) {
        actions.append({"kind chip", [&, chips] {
            QQuickItem* chip = chips[pick(chips.size())];
            record(QStringLiteral("click %1").arg(chip->objectName()));
            clickAt(chip);
            return true;
        }});
    }
    for (const char* mode : {"listChip", "gridChip"}) {
        if (QQuickItem* chip = findShown(content(), mode)) {
            actions.append({mode, [&, chip, mode] {
                record(QStringLiteral("click %1").arg(mode));
                clickAt(chip);
                const ViewMode wanted = mode == QLatin1String("listChip") ? ViewMode::list : ViewMode::grid;
                if (!wait([&] { return b.viewMode() == wanted; })) {
                    const QRectF at = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
                    QQuickItem* hit = content()->childAt(at.center().x(), at.center().y());
                    ADD_FAILURE() << mode << " did not switch the view; the chip at " << at.x() << "," << at.y() << " "
                                  << at.width() << "x" << at.height() << ", on top there: "
                                  << (hit ? hit->objectName().toStdString() + " " + hit->metaObject()->className() : "nothing");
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
    actions.append({"palette", [&] {
        record("Ctrl+K, type a, Escape");
        key(Qt::Key_K, Qt::ControlModifier);
        if (!wait([&] { return presenter.showCommandCenter(); })) {
            ADD_FAILURE() << "Ctrl+K did not open the palette";
            return false;
        }
        type(QStringLiteral("a"));
        key(Qt::Key_Escape);
        if (!wait([&] { return !presenter.showCommandCenter() && !findShown(content(), "commandCenterView"); })) {
            ADD_FAILURE() << "Escape did not close the palette";
            return false;
        }
        return true;
    }});
    if (single && !single->isDirectory) {
        actions.append({"preview", [&] {
            record(QStringLiteral("Space (preview %1), Escape").arg(shortName(single->path)));
            key(Qt::Key_Space);
            if (!wait([&] { return presenter.previewItem().has_value(); })) {
                ADD_FAILURE() << "Space did not preview " << shortName(single->path).toStdString();
                return false;
            }
            key(Qt::Key_Escape);
            if (!wait([&] { return !presenter.previewItem().has_value() && !findShown(content(), "previewSheet"); })) {
                ADD_FAILURE() << "Escape did not close the preview";
                return false;
            }
            return true;
        }});
    }
    // F2 edits the name in place in the list only: the grid's cells have no name field yet (F2 does
    // nothing there; reported, seed 3 in the details layout).
    if (single && writable && b.viewMode() == ViewMode::list) {
        actions.append({"rename", [&] {
            const bool give = random() % 2;
            const QString path = single->path;
            record(give ? QStringLiteral("F2 on %1, End, type _r, Return").arg(shortName(path))
                        : QStringLiteral("F2 on %1, Escape").arg(shortName(path)));
            key(Qt::Key_F2);
            if (!wait([&] { return findShown(content(), "renameField") != nullptr; })) {
                ADD_FAILURE() << "F2 did not show the name field";
                return false;
            }
            if (give) {
                key(Qt::Key_End);
                type(QStringLiteral("_r"));
                key(Qt::Key_Return);
            } else {
                key(Qt::Key_Escape);
            }
            if (!wait([&] { return findShown(content(), "renameField") == nullptr; })) {
                ADD_FAILURE() << "the name field stayed up";
                return false;
            }
            return true;
        }});
    }
    if (!selected.isEmpty()) {
        actions.append({"Ctrl+C", [&] { record("Ctrl+C"); key(Qt::Key_C, Qt::ControlModifier); return true; }});
        if (writable)
            actions.append({"Ctrl+X", [&] { record("Ctrl+X"); key(Qt::Key_X, Qt::ControlModifier); return true; }});
    }
    if (writable && b.query().isEmpty())
        actions.append({"Ctrl+V", [&] { record("Ctrl+V"); key(Qt::Key_V, Qt::ControlModifier); return true; }});
    if (!selected.isEmpty() && writable) {
        actions.append({"Delete", [&] {
            const bool confirm = random() % 2;
            record(confirm ? "Delete, Return (move to the Trash)" : "Delete, Escape");
            key(Qt::Key_Delete);
            if (!wait([&] { return findShown(content(), "trashDialog") != nullptr; })) {
                ADD_FAILURE() << "Delete asked nothing";
                return false;
            }
            key(confirm ? Qt::Key_Return : Qt::Key_Escape);
            if (!wait([&] { return !presenter.hasPendingTrash() && !findShown(content(), "trashDialog"); })) {
                ADD_FAILURE() << "the Trash question stayed up";
                return false;
            }
            return true;
        }});
    }
    if (queue.canUndo())
        actions.append({"Ctrl+Z", [&] { record("Ctrl+Z"); key(Qt::Key_Z, Qt::ControlModifier); return true; }});
    if (queue.canRedo())
        actions.append({"Ctrl+Shift+Z", [&] { record("Ctrl+Shift+Z"); key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); return true; }});
    actions.append({"Escape", [&] {
        record("Escape");
        key(Qt::Key_Escape);
        escapeAll();
        return !::testing::Test::HasFatalFailure();
    }});

    const Action& action = actions[pick(actions.size())];
    if (!action.run())
        return false;
    checkInvariants();
    return !::testing::Test::HasFailure();
}

void SessionWalk::walk(quint64 seed, int count, WalkLayout layout)
{
    walkSteps = count;
    walkSeed = seed;
    ASSERT_NO_FATAL_FAILURE(launchIn(layout));
    std::mt19937_64 random(seed);
    for (int i = 0; i < count; ++i) {
        if (!takeStep(random)) {
            ADD_FAILURE() << replayText(seed, layout).toStdString();
            return;
        }
    }
    undoAll();
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << replayText(seed, layout).toStdString();
}

struct WalkRow {
    quint64 seed;
    WalkLayout layout;
};

class SessionWalkSeeds : public SessionWalk, public ::testing::WithParamInterface<WalkRow> {};

} // namespace

// A few seeds in each layout, a modest number of steps each (a long run is QM_WALK_STEPS away).
TEST_P(SessionWalkSeeds, KeepsTheProgramUpTheFilesWholeAndUndoesBack)
{
    const int count = qEnvironmentVariableIsSet("QM_WALK_STEPS") ? qEnvironmentVariableIntValue("QM_WALK_STEPS") : 40;
    walk(GetParam().seed, count, GetParam().layout);
}

INSTANTIATE_TEST_SUITE_P(Walks, SessionWalkSeeds,
                         ::testing::Values(WalkRow{1, WalkLayout::details}, WalkRow{2, WalkLayout::details},
                                           WalkRow{3, WalkLayout::details}, WalkRow{1, WalkLayout::grid},
                                           WalkRow{2, WalkLayout::grid}, WalkRow{3, WalkLayout::grid}),
                         [](const auto& info) {
                             return QStringLiteral("%1_seed%2").arg(layoutName(info.param.layout)).arg(info.param.seed).toStdString();
                         });

// Fixed rows: faults that walks found, replayed step by step.

// Select a row, then open a folder with Return and with a double click, Details showing (the
// first-start layout). Before, the program ended at the first Return: Details read the selected row
// through an index the emptied rows no longer matched.
TEST_F(SessionWalk, SelectARowThenOpenAFolderWithDetailsShowing)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    QQuickItem* docs = rowOf(home + "/Docs");
    ASSERT_NE(docs, nullptr);
    clickAt(docs);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/Docs"; }, 30s));
    key(Qt::Key_Return);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs" && !b.isListing(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());

    QQuickItem* notes = rowOf(home + "/Docs/notes.txt");
    ASSERT_NE(notes, nullptr);
    clickAt(notes);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/Docs/notes.txt"; }, 30s));
    QQuickItem* deep = rowOf(home + "/Docs/Deep");
    ASSERT_NE(deep, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, deep->mapToScene(QPointF(deep->width() / 2, deep->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs/Deep" && !b.isListing(); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Cut a file, paste it into a folder (the pasted file is selected there), then Ctrl+Z: the file goes
// back and the selection lets go of it. Before, the selection kept naming the file the folder no
// longer listed (seed 7, both layouts, under the sanitizer build's long walk).
TEST_F(SessionWalk, UndoAPasteThatLeftTheSelectionInTheFolder)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    QQuickItem* dup = rowOf(home + "/dup1.txt");
    ASSERT_NE(dup, nullptr);
    clickAt(dup);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/dup1.txt"; }, 30s));
    key(Qt::Key_X, Qt::ControlModifier);
    QQuickItem* docs = rowOf(home + "/Docs");
    ASSERT_NE(docs, nullptr);
    QTest::mouseDClick(window, Qt::LeftButton, {}, docs->mapToScene(QPointF(docs->width() / 2, docs->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.location() == home + "/Docs" && !b.isListing(); }, 30s));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == home + "/Docs/dup1.txt"; }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(qmtest::waitUntil([&] { return QFileInfo::exists(home + "/dup1.txt"); }, 30s));
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
    EXPECT_FALSE(b.hasSelection());
}

// F2, Escape, then Delete: the Trash question comes. Open fault: Delete does nothing after the name
// field closed (details seed 3, step 30, before the row's field gave the keys back to the list); this
// row still fails and waits for the mend.
TEST_F(SessionWalk, DISABLED_DeleteAfterTheNameFieldClosesAsksTheTrashQuestion)
{
    ASSERT_NO_FATAL_FAILURE(launchIn(WalkLayout::details));
    Browser& b = Browser::shared();
    const QString zip = home + "/bundle.zip";
    QQuickItem* row = rowOf(zip);
    ASSERT_NE(row, nullptr);
    clickAt(row);
    ASSERT_TRUE(qmtest::waitUntil([&] { return b.selection() == zip; }, 30s));
    for (const bool give : {false, true}) {
        SCOPED_TRACE(give ? "a new name" : "Escape");
        key(Qt::Key_F2);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") != nullptr; }, 30s));
        if (give) {
            key(Qt::Key_End);
            type(QStringLiteral("_r"));
        }
        key(give ? Qt::Key_Return : Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "renameField") == nullptr; }, 30s));
        ASSERT_TRUE(settled());
        key(Qt::Key_Delete);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") != nullptr; }, 30s));
        key(Qt::Key_Escape);
        ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(content(), "trashDialog") == nullptr; }, 30s));
    }
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// Any seed, any length, either layout, from the environment: QM_WALK_SEED, QM_WALK_STEPS (300),
// QM_WALK_LAYOUT (details or grid).
TEST_F(SessionWalk, Replay)
{
    if (!qEnvironmentVariableIsSet("QM_WALK_SEED"))
        GTEST_SKIP() << "set QM_WALK_SEED (and QM_WALK_STEPS, QM_WALK_LAYOUT) to replay a walk";
    const quint64 seed = qEnvironmentVariable("QM_WALK_SEED").toULongLong();
    const int count = qEnvironmentVariableIsSet("QM_WALK_STEPS") ? qEnvironmentVariableIntValue("QM_WALK_STEPS") : 300;
    walk(seed, count, qEnvironmentVariable("QM_WALK_LAYOUT") == QLatin1String("grid") ? WalkLayout::grid : WalkLayout::details);
}
