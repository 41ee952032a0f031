// The control panel over fixture data: the operations section idle, with a running copy and the copy
// queue, and paused over a history holding a failed and an undone record; the panel with its three
// sections stacked; and the paste sheet with present and missing files, empty, and in a window that
// cannot receive files.

#include "ViewRegistry.h"

#include "Chrome/ChromeSources.h"
#include "CopyQueue/CopyQueueBlockModel.h"
#include "CopyQueue/CopyQueueSheetModel.h"
#include "CopyQueue/MemoryCopyQueue.h"
#include "Core/Browser/Browser.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Operations/OperationsModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

using qm::viewshot::View;

namespace {

// A copy queue held in memory: the pictures need entries, not a stored queue.
qm::MemoryCopyQueue* fixtureQueue(const QStringList& paths, QObject* parent)
{
    auto* queue = new qm::MemoryCopyQueue(nullptr, parent);
    // Paths are added without a check that they exist, which is how the views below get their
    // missing files.
    queue->add(paths);
    return queue;
}

// Spins the event loop until `done` holds (at most two seconds).
template <class F>
void settle(F done)
{
    // On a timeout this simply returns, with nothing to tell the caller. The condition is tested
    // before the first pass, so one that already holds costs no time.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Creates the folder and writes 2048 bytes into each named file, replacing earlier content. The
// full paths come back in the order of `names`, and callers pick files by index.
QStringList writeFiles(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    QStringList out;
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(2048, 'q'));
        out.append(file.fileName());
    }
    return out;
}

// A queue whose steps wait (until cancelled, at most half a minute) so that a job shows running.
qm::FileOperationQueue* slowQueue(QObject* parent)
{
    // Starts from the standard environment and replaces only the step function.
    auto env = qm::FileOperationQueue::Environment::standard();
    env.perform = [](qm::FileOperationKind, const qm::OperationStep&, const qm::CancelToken& cancel,
                     const std::function<void(std::int64_t)>&) {
        QDeadlineTimer deadline(30000);
        // Polls the cancel token every 20 ms, so a cancel is noticed almost at once instead of
        // after the half minute.
        while (!qm::isCancelled(cancel) && !deadline.hasExpired())
            QThread::msleep(20);
        // Both ways out of the loop report a cancelled step; nothing is ever copied.
        return qm::StepOutcome::cancelled();
    };
    return new qm::FileOperationQueue(env, parent);
}

// A queue whose history holds a copy with one failure and an undone copy, then is paused over a
// waiting job.
qm::FileOperationQueue* pausedQueue(const QString& folder, QObject* parent)
{
    auto env = qm::FileOperationQueue::Environment::standard();
    // Taken out before `perform` is overwritten. The new function holds this copy, whereas calling
    // `env.perform` from inside it would lead back to itself.
    auto standard = env.perform;
    env.perform = [standard](qm::FileOperationKind kind, const qm::OperationStep& step, const qm::CancelToken& cancel,
                             const std::function<void(std::int64_t)>& progress) {
        // The failure is made up from the file name, so the picture needs no real permissions on
        // disk. Other steps go to the standard function and really copy.
        if (step.source.endsWith(QLatin1String("locked.txt")))
            return qm::StepOutcome::failure(QStringLiteral("Permission denied"));
        return standard(kind, step, cancel, progress);
    };
    auto* queue = new qm::FileOperationQueue(env, parent);
    // Indexes matter below: 0 is notes.txt, 1 is locked.txt and 2 is plan.pdf.
    const QStringList files = writeFiles(folder + QStringLiteral("/Inbox"), {"notes.txt", "locked.txt", "plan.pdf"});
    const QString music = folder + QStringLiteral("/Music");
    const QString archive = folder + QStringLiteral("/Archive");
    QDir().mkpath(music);
    QDir().mkpath(archive);
    queue->submit(qm::FileOperationKind::copy, {files[2]}, archive);
    // The copy has to be finished before the undo, which takes its id from the history's first
    // record; the history must not be empty there.
    settle([queue] { return !queue->hasActive(); });
    queue->undo(queue->history().first().id);
    // An undo adds a record of its own, so the history goes from one to two. Testing the count as
    // well as `hasActive()` makes sure the record has arrived.
    settle([queue] { return !queue->hasActive() && queue->history().size() == 2; });
    queue->submit(qm::FileOperationKind::copy, {files[0], files[1]}, music);
    // The third record is the copy of notes.txt and locked.txt, where the second file fails.
    settle([queue] { return !queue->hasActive() && queue->history().size() == 3; });
    queue->clearFinished();
    // Paused while the first job is under way: the second waits once it ends.
    queue->submit(qm::FileOperationKind::copy, {files[2]}, music);
    queue->setPaused(true);
    queue->submit(qm::FileOperationKind::copy, {files[0]}, archive);
    // This wait looks at `running()` and not at `hasActive()`, because one job is meant to stay
    // waiting. The count of 4 is the three earlier records plus the plan.pdf copy, so it relies on
    // `clearFinished()` leaving the history alone.
    settle([queue] { return !queue->running().has_value() && queue->history().size() == 4; });
    return queue;
}

// Builds one queue for each state and wraps each in the models the fixture reads. Queues, models
// and browser are all children of `f.keep`, so they last as long as the view's fixture does.
void setupOperations(qm::viewshot::Fixture& f)
{
    auto* browser = new qm::Browser(f.folder, &qm::BrowserSettings::fromAppSettings, {}, f.keep);
    auto* idle = new qm::FileOperationQueue(qm::FileOperationQueue::Environment::standard(), f.keep);
    auto* running = slowQueue(f.keep);
    const QStringList source = writeFiles(f.folder + QStringLiteral("/Photos"), {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"});
    running->submit(qm::FileOperationKind::copy, source, f.folder);
    // The job must have started before the picture, or the section would not show it running.
    settle([running] { return running->running().has_value(); });
    // Row 0 is a file just written and row 1 a path in a folder that is never created.
    auto* queued = fixtureQueue({source[0], f.folder + QStringLiteral("/Gone/old report.pdf")}, f.keep);
    // Works in Inbox, Music and Archive under the same folder, apart from the Photos files that
    // the running job uses.
    auto* paused = pausedQueue(f.folder, f.keep);
    auto* emptyQueue = fixtureQueue({}, f.keep);

    f.properties["idle"] = QVariant::fromValue(new qm::OperationsModel(idle, f.keep));
    // The empty queue is shared with the paused section's block model below; each section still
    // gets a model of its own.
    f.properties["idleQueue"] = QVariant::fromValue(new qm::CopyQueueBlockModel(emptyQueue, browser, f.keep));
    f.properties["running"] = QVariant::fromValue(new qm::OperationsModel(running, f.keep));
    auto* block = new qm::CopyQueueBlockModel(queued, browser, f.keep);
    f.properties["runningQueue"] = QVariant::fromValue(block);
    f.properties["paused"] = QVariant::fromValue(new qm::OperationsModel(paused, f.keep));
    f.properties["pausedQueue"] = QVariant::fromValue(new qm::CopyQueueBlockModel(emptyQueue, browser, f.keep));
    // Row 1 is the missing file. The picture waits until the model has found that out, since it
    // would otherwise show the entry as present.
    settle([block] { return !block->exists(block->index(1).data(qm::CopyQueueBlockModel::EntryIdRole).toUuid()); });
    // Without this the running step would go on sleeping for up to 30 seconds after the view is
    // done. `destroyed` is emitted before a QObject deletes its children, so the queue is still
    // there to be cancelled. If no job is running, a null id is passed.
    QObject::connect(f.keep, &QObject::destroyed, [running] { running->cancel(running->running() ? running->running()->id : QUuid()); });
}

// Makes three sheet models: a mixed queue, an empty queue, and the mixed queue again in a window
// that cannot receive files.
void setupSheets(qm::viewshot::Fixture& f)
{
    auto* browser = new qm::Browser(f.folder, &qm::BrowserSettings::fromAppSettings, {}, f.keep);
    auto* dashboard = new qm::Browser(f.folder, &qm::BrowserSettings::fromAppSettings, {}, f.keep);
    // The one difference between the two browsers: this window shows the storage page and so has
    // no folder to paste into.
    dashboard->setShowStorage(true);
    const QStringList files = writeFiles(f.folder + QStringLiteral("/Mixes"), {"Summer mix.flac", "Cover.png", "Notes.txt"});
    // The missing path is third of four, so the sheet has to show it between files that exist.
    auto* present = fixtureQueue({files[0], files[1], f.folder + QStringLiteral("/Gone/Old set.wav"), files[2]}, f.keep);
    auto* empty = fixtureQueue({}, f.keep);
    auto* presentModel = new qm::CopyQueueSheetModel(present, browser, f.keep);
    f.properties["present"] = QVariant::fromValue(presentModel);
    f.properties["empty"] = QVariant::fromValue(new qm::CopyQueueSheetModel(empty, browser, f.keep));
    // Uses the same queue as `presentModel`, so only the window differs between the two sheets.
    auto* cannot = new qm::CopyQueueSheetModel(present, dashboard, f.keep);
    f.properties["cannot"] = QVariant::fromValue(cannot);
    // Both models look at their files before the picture is taken; the empty one has none to wait
    // for.
    settle([presentModel, cannot] { return presentModel->checked() && cannot->checked(); });
}

} // namespace

QM_VIEWSHOT_VIEW(panel_operations, {.name = "panel.operations",
                                    .description = "Operations section: idle; a running copy with the copy queue; "
                                                   "paused over a failed and an undone record",
                                    .source = "qrc:/viewshot/views/OperationsFixture.qml",
                                    .size = {1020, 560},
                                    .setup = setupOperations,
                                    .settleMs = 300})

QM_VIEWSHOT_VIEW(panel_stacked, {.name = "panel.stacked",
                                 .description = "Control panel with Details, Shelf and Operations stacked",
                                 .source = "qrc:/viewshot/views/PanelStackFixture.qml",
                                 .size = {360, 760},
                                 .setup = [](qm::viewshot::Fixture&) {
                                     // The store is shared by the whole process, so this
                                     // arrangement remains after the view.
                                     qm::ControlPanelStore& panel = qm::ControlPanelStore::shared();
                                     panel.setSplit(true);
                                     panel.tap(qm::ControlPanelStore::Section::details, false);
                                     panel.tap(qm::ControlPanelStore::Section::shelf, true);
                                     panel.tap(qm::ControlPanelStore::Section::operations, true);
                                 },
                                 .settleMs = 400})

QM_VIEWSHOT_VIEW(copyqueue_sheet, {.name = "copyqueue.sheet",
                                   .description = "Paste sheet: present and missing files; empty; a window that "
                                                  "cannot receive files",
                                   .source = "qrc:/viewshot/views/CopyQueueSheetFixture.qml",
                                   .size = {1620, 460},
                                   .setup = setupSheets,
                                   .settleMs = 300})
