// The session walk's fixture (SessionWalk.h): the home it makes, the window's readings, the
// invariants after each step, the end's undo, and the walk's step.
#include "SessionWalk.h"

#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Core/Window/WindowPresenter.h"
#include "support/QmlWarnings.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <dirent.h>
#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::SessionWalkHashCache;

namespace {

// Content hash by path below a folder, by the names' bytes, links not followed. A folder that cannot
// be read counts as one entry of its own kind. A working copy's `.git` is git's own and left out.
void sessionWalkHashTree(const QByteArray& root, const QByteArray& relative, bool skipDotAtTop,
                         std::map<QByteArray, QByteArray>& out, SessionWalkHashCache& cache)
{
    DIR* dir = ::opendir((root + relative).constData());
    if (!dir) {
        out[relative] = QByteArrayLiteral("<unreadable folder>");
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || name == ".git" || (skipDotAtTop && relative.isEmpty() && name.startsWith('.')))
            continue;
        const QByteArray child = relative + '/' + name;
        struct stat st {};
        if (::lstat((root + child).constData(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            sessionWalkHashTree(root, child, false, out, cache);
        } else if (S_ISREG(st.st_mode)) {
            const std::array<qint64, 7> seen{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
                                             qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
            if (const auto known = cache.find(seen); known != cache.end()) {
                out[child] = known->second;
                continue;
            }
            QFile file(QFile::decodeName(root + child));
            const QByteArray hash = file.open(QIODevice::ReadOnly)
                                        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                        : QByteArrayLiteral("<unreadable file>");
            if (hash != "<unreadable file>")
                cache[seen] = hash;
            out[child] = hash;
        }
    }
    ::closedir(dir);
}

// A tenth of a second of a 440 Hz tone, 8 kHz mono 16-bit PCM, as a WAV file's bytes.
QByteArray sessionWalkTone()
{
    constexpr int rate = 8000, samples = 800;
    QByteArray wav;
    const auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.append(char((value >> (8 * i)) & 0xff));
    };
    wav += "RIFF";
    put(36 + samples * 2, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);   // PCM
    put(1, 2);   // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(samples * 2, 4);
    for (int i = 0; i < samples; ++i)
        put(quint16(qint16(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate))), 2);
    return wav;
}

std::map<QByteArray, int> sessionWalkCount(const std::map<QByteArray, QByteArray>& tree)
{
    std::map<QByteArray, int> counts;
    for (const auto& [path, hash] : tree)
        ++counts[hash];
    return counts;
}

} // namespace

namespace qmtest {

void SessionWalk::SetUp()
{
    home = QDir(QDir::homePath()).canonicalPath();
    folder = home;
    makeHome();
    AppSettings::shared().setConfirmTrash(true);
}

void SessionWalk::TearDown()
{
    // The unreadable folder goes with the home whoever runs the test.
    for (const auto& [path, hash] : original)
        if (hash == "<unreadable folder>")
            ::chmod(QFile::encodeName(home).append(path).constData(), 0755);
    for (const QString& name : QDir(home).entryList({QStringLiteral("Locked*")}, QDir::Dirs))
        QFile::setPermissions(home + "/" + name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ProgramWindow::TearDown();
}

void SessionWalk::makeHome()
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
    file("Music/tone.wav", sessionWalkTone());
    // Two same files above the duplicate review's floor.
    const QByteArray large(5 * 1000 * 1000 + 1, 'L');
    file("Videos/clip.mov", large);
    file("Videos/clip copy.mov", large);
    ASSERT_NO_FATAL_FAILURE(makeWorkingCopy());
    file("Locked/secret.txt", "secret\n");
    original = tree();
    ::chmod(QFile::encodeName(home + "/Locked").constData(), 0);
    // What this user cannot read counts as one unreadable folder (root reads it all the same).
    original = tree();
    QSet<QByteArray> top;
    for (const auto& [path, hash] : original)
        top.insert(path.mid(1).split('/').first());
    topCount = int(top.size());
    for (const auto& [hash, count] : sessionWalkCount(trashTree()))
        trashAtStart[hash] = count;
}

void SessionWalk::makeWorkingCopy()
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (git.isEmpty())
        return;
    const QString copy = home + "/Project";
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(qmtest::writeFile(copy + "/main.c", "int main(void) { return 0; }\n"));
    ASSERT_TRUE(qmtest::writeFile(copy + "/README", "first\n"));
    for (const QStringList& arguments : {QStringList{"init", "-q"}, QStringList{"add", "."},
                                         QStringList{"-c", "user.name=walk", "-c", "user.email=walk@localhost", "commit", "-qm", "first"}}) {
        QProcess process;
        process.setWorkingDirectory(copy);
        process.start(git, arguments);
        ASSERT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0)
            << arguments.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(qmtest::writeFile(copy + "/README", "first\nand a change\n"));
}

std::map<QByteArray, QByteArray> SessionWalk::tree() const
{
    std::map<QByteArray, QByteArray> out;
    sessionWalkHashTree(QFile::encodeName(home), {}, true, out, hashes);
    return out;
}

std::map<QByteArray, QByteArray> SessionWalk::trashTree() const
{
    std::map<QByteArray, QByteArray> out;
    sessionWalkHashTree(QFile::encodeName(home) + "/.local/share/Trash/files", {}, false, out, hashes);
    out.erase(QByteArray());   // no Trash yet
    return out;
}

QQuickItem* SessionWalk::view() const
{
    QQuickItem* list = shownItem(QStringLiteral("fileList"));
    return list ? list : shownItem(QStringLiteral("fileGrid"));
}

QList<QPair<QString, QQuickItem*>> SessionWalk::shownRows() const
{
    QList<QPair<QString, QQuickItem*>> rows;
    QQuickItem* v = view();
    if (!v)
        return rows;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible())
                continue;
            const auto* model = child->property("model").value<QObject*>();
            const QString path = model ? model->property("path").toString() : QString();
            if (!path.isEmpty()) {
                if (inView(child))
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

bool SessionWalk::inView(const QQuickItem* item) const
{
    const QQuickItem* v = view();
    if (!v || item->width() <= 0)
        return false;
    const QRectF bounds = v->mapRectToScene(QRectF(0, 0, v->width(), v->height()));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return bounds.contains(centre) && centre.y() < window->height() - 4;
}

QList<QQuickItem*> SessionWalk::shownNamedLike(const QString& prefix) const
{
    QList<QQuickItem*> found;
    const ShownNames names = frozen ? ShownNames{} : shownNames();
    for (QQuickItem* item : (frozen ? frozen : &names)->named)
        if (item->objectName().startsWith(prefix))
            found.append(item);
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) { return a->objectName() < b->objectName(); });
    return found;
}

QQuickItem* SessionWalk::shownItem(const QString& name) const
{
    return frozen ? frozen->first.value(name) : findShown(content(), name);
}

SessionWalk::ShownNames SessionWalk::shownNames() const
{
    ShownNames names;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible())
                continue;
            if (const QString name = child->objectName(); !name.isEmpty()) {
                if (!names.first.contains(name))
                    names.first.insert(name, child);
                names.named.append(child);
            }
            collect(child);
        }
    };
    collect(content());
    return names;
}

QQuickItem* SessionWalk::rowOf(const QString& path) const
{
    QQuickItem* row = nullptr;
    EXPECT_TRUE(waitEvents([&] {
        for (const auto& [shown, item] : shownRows())
            if (shown == path)
                row = item;
        return row != nullptr;
    }, 30s)) << path.toStdString();
    return row;
}

bool SessionWalk::selectByClick(const QString& path)
{
    QQuickItem* row = rowOf(path);
    if (!row)
        return false;
    clickAt(row);
    return waitEvents([&] { return Browser::shared().selection() == path; }, 30s);
}

bool SessionWalk::popupOpen() const
{
    // An open popup shows its item on the window's overlay (a child of the window's root item): with
    // nothing shown there, none is open, and the window's every object need not be looked at.
    bool overlayShows = false;
    for (QQuickItem* layer : content()->childItems())
        if (layer->inherits("QQuickOverlay"))
            for (QQuickItem* shown : layer->childItems())
                overlayShows = overlayShows || shown->isVisible();
    if (!overlayShows)
        return false;
    for (QObject* object : window->findChildren<QObject*>())
        if (object->inherits("QQuickPopup") && !object->inherits("QQuickToolTip") && object->property("visible").toBool())
            return true;
    return false;
}

QString SessionWalk::onTop() const
{
    const WindowPresenter& presenter = WindowPresenter::of(Browser::shared());
    if (presenter.hasPendingTrash() || shownItem(QStringLiteral("trashDialog")))
        return QStringLiteral("the Trash question");
    if (presenter.previewItem() || shownItem(QStringLiteral("previewSheet")))
        return QStringLiteral("the preview");
    // The palette fades out over the whole window: until it is gone it takes the clicks.
    if (presenter.showCommandCenter() || shownItem(QStringLiteral("commandCenterView")))
        return QStringLiteral("the command palette");
    if (shownItem(QStringLiteral("renameField")))
        return QStringLiteral("the name field");
    if (popupOpen())
        return QStringLiteral("a menu");
    for (const char* sheet : {"conflictDialog", "noticeDialog", "alertDialog", "fileListSheet", "batchRenameSheet",
                              "extractSheet", "copyQueueSheet"})
        if (shownItem(QString::fromLatin1(sheet)))
            return QString::fromLatin1(sheet);
    if (settingsShown())
        return QStringLiteral("the settings window");
    return {};
}

bool SessionWalk::panelAtRest() const
{
    QQuickItem* column = shownItem(QStringLiteral("controlPanelColumn"));
    const qreal reveal = column ? column->property("reveal").toReal() : 0;
    return reveal == 0 || reveal == 1;
}

QList<QQuickItem*> SessionWalk::shownWhere(QQuickItem* under, const std::function<bool(QQuickItem*)>& matches)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : under->childItems()) {
        if (!child->isVisible())
            continue;
        if (matches(child))
            found.append(child);
        found += shownWhere(child, matches);
    }
    return found;
}

bool SessionWalk::backToTheWindow()
{
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 20000)) {
        ADD_FAILURE() << "the main window did not come back to the front";
        return false;
    }
    return true;
}

std::string SessionWalk::whatIsAt(QQuickItem* item) const
{
    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The topmost shown item under the centre, the popups' overlay left out (it passes clicks on
    // when no popup is up).
    const std::function<QQuickItem*(QQuickItem*)> topAt = [&](QQuickItem* under) -> QQuickItem* {
        QList<QQuickItem*> children = under->childItems();
        std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            QQuickItem* child = *it;
            if (!child->isVisible() || child->inherits("QQuickOverlay"))
                continue;
            if (QQuickItem* deeper = topAt(child))
                return deeper;
            if (child->contains(child->mapFromScene(at.center())) && child->acceptedMouseButtons() != Qt::NoButton)
                return child;
        }
        return nullptr;
    };
    QQuickItem* hit = topAt(content());
    QString popups;
    for (QObject* object : window->findChildren<QObject*>())
        if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            popups += QStringLiteral(" [%1 %2 modal=%3]").arg(object->objectName(), object->metaObject()->className()).arg(object->property("modal").toBool());
    return QStringLiteral(" (%1 at %2,%3 %4x%5; on top there: %6 %7; popups:%8)")
        .arg(item->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
        .arg(hit ? hit->objectName() : QStringLiteral("nothing"), hit ? hit->metaObject()->className() : "", popups)
        .toStdString();
}

void SessionWalk::type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

bool SessionWalk::settled() const
{
    return waitEvents([] { return settledNow(); }, 60s);
}

void SessionWalk::checkInvariants()
{
    ASSERT_TRUE(settled()) << "the queue or the listing did not come to rest";
    const QStringList warnings = qmtest::takeQmlWarnings();
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    const Browser& b = Browser::shared();
    // The rows follow the disk a moment after a job ends: the selection may name a row that
    // went until the listing catches up, not longer. A deep search adds what it found (a typed search
    // or a deep one hides rows the selection may keep).
    const auto strays = [&] {
        QSet<QString> listed;
        for (const FileItem& item : b.items())
            listed.insert(item.path);
        for (const FileItem& item : b.deepResults().value_or(QList<FileItem>{}))
            listed.insert(item.path);
        QStringList out;
        for (const QString& path : b.selected())
            if (!listed.contains(path))
                out.append(path);
        return out;
    };
    ASSERT_TRUE(waitEvents([&] { return strays().isEmpty(); }, 20s))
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

void SessionWalk::escapeAll()
{
    for (int i = 0; i < 4 && !onTop().isEmpty(); ++i) {
        const bool settings = settingsShown();
        key(Qt::Key_Escape);
        waitEvents([&] { return onTop().isEmpty(); }, 10s);
        if (settings && !settingsShown())
            backToTheWindow();
    }
    ASSERT_EQ(onTop().toStdString(), "") << "still up after four Escapes";
}

void SessionWalk::undoAll()
{
    ASSERT_NO_FATAL_FAILURE(escapeAll());
    FileOperationQueue& queue = FileOperationQueue::shared();
    for (int i = 0; i < 500 && queue.canUndo(); ++i) {
        const QUuid last = queue.undoable()->id;
        record(QStringLiteral("undo (at the end)"));
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(waitEvents([&] {
            return !queue.hasActive() && (!queue.canUndo() || queue.undoable()->id != last);
        }, 60s)) << "Ctrl+Z did not undo";
        ASSERT_TRUE(settled());
    }
    EXPECT_FALSE(queue.canUndo());
    const std::map<QByteArray, QByteArray> now = tree();
    bool back = true;
    for (const auto& [path, hash] : original) {
        const auto found = now.find(path);
        const bool same = found != now.end() && found->second == hash;
        EXPECT_TRUE(same) << "not back: ~" << path.toStdString();
        back = back && same;
    }
    for (const auto& [path, hash] : now) {
        EXPECT_TRUE(original.count(path)) << "left behind: ~" << path.toStdString();
        back = back && original.count(path);
    }
    if (!back)
        std::fprintf(stderr, "%s", historyText().toLocal8Bit().constData());
}

// One record of the queue's history: what the job did and where (the first items), and whether it
// was undone since or went stale.
static QString recordText(const OperationRecord& record)
{
    const QString home = QDir::homePath();
    const auto shortPath = [&](const QString& path) { return path.startsWith(home) ? QLatin1Char('~') + path.mid(home.size()) : path; };
    QString text = QStringLiteral("  %1 %2%3%4%5\n")
                       .arg(record.id.toString(QUuid::WithoutBraces).left(8), record.title,
                            record.reverses ? QStringLiteral(" (reverses %1)").arg(record.reverses->toString(QUuid::WithoutBraces).left(8)) : QString(),
                            record.undone ? QStringLiteral(" [undone]") : QString(), record.stale ? QStringLiteral(" [stale]") : QString());
    for (const LandedPair& pair : record.landed.mid(0, 6))
        text += QStringLiteral("      %1 -> %2\n").arg(shortPath(pair.from), shortPath(pair.to));
    return text;
}

// The queue's history, newest first, for a walk whose end left files out of place.
QString SessionWalk::historyText() const
{
    QString text = QStringLiteral("The queue's history (at most %1 jobs), newest first:\n").arg(AppSettings::shared().operationHistoryLimit());
    for (const OperationRecord& record : FileOperationQueue::shared().history())
        text += recordText(record);
    return text;
}

// The jobs that ended since the last call, oldest first, under the step that started them: a replay
// shows which step moved what, and where the program put an item whose name was taken.
void SessionWalk::printEndedJobs()
{
    QString text;
    for (const OperationRecord& record : FileOperationQueue::shared().history()) {
        if (recordsSeen.contains(record.id))
            break;
        text.prepend(recordText(record));
    }
    for (const OperationRecord& record : FileOperationQueue::shared().history())
        recordsSeen.insert(record.id);
    if (!text.isEmpty())
        std::fprintf(stderr, "%s", text.toLocal8Bit().constData());
}

void SessionWalk::record(const QString& step)
{
    steps.append(step);
    std::fprintf(stderr, "[walk seed %llu] %lld. %s\n", static_cast<unsigned long long>(walkSeed),
                 static_cast<long long>(steps.size()), step.toLocal8Bit().constData());
}

QString SessionWalk::replayText(quint64 seed, WalkLayout layout) const
{
    QString text = QStringLiteral("\nThe walk: seed %1, layout %2, %3 steps:\n").arg(seed).arg(layoutName(layout)).arg(steps.size());
    for (qsizetype i = 0; i < steps.size(); ++i)
        text += QStringLiteral("  %1. %2\n").arg(i + 1).arg(steps[i]);
    text += QStringLiteral("Replay: QM_WALK_SEED=%1 QM_WALK_STEPS=%2 QM_WALK_LAYOUT=%3 "
                           "build/tests/App/tests_app --gtest_filter='SessionWalk.Replay'\n")
                .arg(seed).arg(walkSteps).arg(layoutName(layout));
    return text;
}
void SessionWalk::launchIn(WalkLayout layout)
{
    // The home's index is built before the window comes, as it is after a first run.
    bool scanned = false;
    StorageIndex::shared().rescanEverything(true, [&] { scanned = true; });
    ASSERT_TRUE(waitEvents([&] { return scanned && !StorageIndex::shared().isScanning(); }, 90s));
    ASSERT_NO_FATAL_FAILURE(start(true));
    if (layout == WalkLayout::details) {
        ControlPanelStore& panel = ControlPanelStore::shared();
        panel.resetLayout();
        panel.setOpen(true);
        ASSERT_TRUE(panel.isShowing(ControlPanelStore::Section::details));
    }
    ASSERT_TRUE(waitEvents([&] { return Browser::shared().location() == home && Browser::shared().visibleItems().size() == topCount; }, 90s))
        << Browser::shared().visibleItems().size();
    if (layout == WalkLayout::details) {
        ASSERT_TRUE(waitEvents([&] { return findShown(content(), "detailsSection") != nullptr && panelAtRest(); }, 30s));
    } else {
        QQuickItem* chip = nullptr;
        ASSERT_TRUE(waitEvents([&] { return (chip = findShown(content(), "gridChip")) != nullptr; }, 30s));
        clickAt(chip);
        ASSERT_TRUE(waitEvents([&] { return findShown(content(), "fileGrid") != nullptr; }, 30s));
    }
    // The rows are drawn (the window may show fewer than the home holds).
    ASSERT_TRUE(waitEvents([&] { return shownRows().size() >= std::min(topCount, 8); }, 30s)) << shownRows().size();
    ASSERT_NO_FATAL_FAILURE(checkInvariants());
}

// What the window shows now, as a step reads it.
SessionWalk::WalkScene SessionWalk::readScene() const
{
    const Browser& b = Browser::shared();
    WalkScene scene;
    scene.folderShown = !b.showStorage() && !b.showDuplicates();
    scene.rows = scene.folderShown ? shownRows() : QList<QPair<QString, QQuickItem*>>{};
    scene.writable = scene.folderShown && inHome(b.location());
    scene.selected = b.selectedURLs();
    // The one item the actions take: the focused item can be another, hidden by a search, when the
    // selection the window shows is a single row (F2 then renames that row, not the hidden one).
    scene.single = scene.selected.size() == 1 ? b.itemFor(scene.selected.first()) : std::nullopt;
    scene.folderSelected = scene.single && scene.single->isDirectory && scene.single->path == scene.selected.first();
    return scene;
}

bool SessionWalk::waitEvents(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;
    const QDeadlineTimer deadline(timeout * patience);
    // Wakes the loop for what changes with no event here (a file another thread wrote).
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QString SessionWalk::timesText() const
{
    const auto s = [](qint64 ms) { return QString::number(double(ms) / 1000, 'f', 1); };
    return QStringLiteral("%1 steps: launch %2 s, quiet %3 s, actions %4 s, checks %5 s, undo %6 s")
        .arg(steps.size()).arg(s(times.launch), s(times.quiet), s(times.act), s(times.check), s(times.undo));
}

bool SessionWalk::settledNow()
{
    const Browser& b = Browser::shared();
    return !FileOperationQueue::shared().hasActive() && !b.isListing() && !b.isSearchingDeep();
}

bool SessionWalk::untilStill(const std::function<QString()>& reading)
{
    // Each try waits for a frame of its own: nothing else to wait for between tries.
    QString seen = reading();
    const QDeadlineTimer deadline(std::chrono::seconds(30) * patience);
    while (!deadline.hasExpired()) {
        nextFrame();
        QString now = reading();
        if (now == seen)
            return true;
        seen = std::move(now);
    }
    return false;
}

void SessionWalk::nextFrame()
{
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    window->update();
    waitEvents([&] { return frames > 0; }, 2s);
    QObject::disconnect(counting);
}

// One step: the actions the window allows now, one picked by `random`, sent as keys and clicks, and
// waited for. False when a wait failed (the test has failed with the reason).
bool SessionWalk::takeStep(std::mt19937_64& random)
{
    rng = &random;
    // The step chooses from what the window shows once it is quiet, so that a seed replays the same
    // steps however fast the machine: what a step brings about may land a moment later (a listing's
    // rows drawn, a notice, the dashboard's cards laid out anew as figures come), and the control
    // panel slides in and out with the screens.
    WalkScene scene;
    QList<WalkAction> actions;
    QString up;
    QElapsedTimer clock;
    clock.start();
    const auto read = [&] {
        // One pass over the window answers the reading's names; nothing runs until it ends.
        const ShownNames names = shownNames();
        frozen = &names;
        up = onTop();
        scene = readScene();
        actions.clear();
        if (up.isEmpty()) {
            offerRowActions(actions, scene);
            offerPlaceActions(actions, scene);
            offerFileActions(actions, scene);
            offerScreenActions(actions, scene);
        }
        QString signature = up + '|' + Browser::shared().location() + '|' + scene.selected.join(',');
        for (const auto& [path, item] : scene.rows) {
            const QPointF at = item->mapToScene(QPointF(0, 0));
            signature += QStringLiteral("|%1@%2,%3").arg(path).arg(qRound(at.x())).arg(qRound(at.y()));
        }
        for (const WalkAction& action : actions)
            signature += QStringLiteral("|") + QString::fromLatin1(action.name);
        frozen = nullptr;
        return signature;
    };
    // A window that never is quiet (something moving for good) is walked as it stands after the wait.
    const bool quiet = waitFor([&] { return settledNow() && panelAtRest() && !DuplicateScanner::shared().isRunning(); })
                       && untilStill(read);
    if (!panelAtRest()) {
        ADD_FAILURE() << "the control panel never came to rest";
        return false;
    }
    if (!quiet)
        read();
    times.quiet += clock.restart();
    // A question or a sheet a step left up (a name conflict, a notice) takes the keys: Escape answers it.
    if (!up.isEmpty()) {
        record(QStringLiteral("Escape (%1 is up)").arg(up));
        escapeAll();
        times.act += clock.restart();
        if (!::testing::Test::HasFatalFailure())
            checkInvariants();
        times.check += clock.restart();
        return !::testing::Test::HasFailure();
    }
    actions.append({"Escape", [&] {
        record("Escape");
        key(Qt::Key_Escape);
        escapeAll();
        return !::testing::Test::HasFatalFailure();
    }});

    const WalkAction& action = actions[pick(actions.size())];
    const bool ran = action.run();
    times.act += clock.restart();
    if (!ran)
        return false;
    checkInvariants();
    times.check += clock.restart();
    return !::testing::Test::HasFailure();
}

void SessionWalk::walk(quint64 seed, int count, WalkLayout layout)
{
    walkSteps = count;
    walkSeed = seed;
    // Walked with the program's interface animations off (a person's own setting): between steps
    // nothing slides or fades, so a step neither waits for it nor clicks what is on its way.
    // QM_WALK_ANIMATIONS=1 walks with them on; the fixed rows keep them on.
    AppSettings::shared().setAnimationsEnabled(qEnvironmentVariableIntValue("QM_WALK_ANIMATIONS") == 1);
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(launchIn(layout));
    times.launch = clock.restart();
    std::mt19937_64 random(seed);
    for (int i = 0; i < count; ++i) {
        const bool stepped = takeStep(random);
        printEndedJobs();
        if (!stepped) {
            ADD_FAILURE() << replayText(seed, layout).toStdString();
            return;
        }
    }
    clock.restart();
    undoAll();
    times.undo = clock.elapsed();
    std::fprintf(stderr, "[walk seed %llu] %s: %s\n", static_cast<unsigned long long>(seed), layoutName(layout),
                 timesText().toLocal8Bit().constData());
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << replayText(seed, layout).toStdString();
}

} // namespace qmtest
