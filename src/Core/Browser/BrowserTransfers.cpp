// The browser's side of Copy, Cut and Paste, and drops: every action ends in jobs of the
// file-operation queue. Main thread; only the parsing of the clipboard leaves it.
#include "Core/Browser/Browser.h"

#include "Core/Browser/DropCollector.h"
#include "Core/Browser/DropPlan.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Operations/FileOperationQueue.h"
#include "Platform/FilePasteboard.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThreadPool>

namespace qm {

bool Browser::canReceiveFiles() const { return m_pane.kind == PaneContent::Kind::folder; }

void Browser::copyToPasteboard(const QStringList& paths, bool cut)
{
    FilePasteboard::write(paths, cut ? FilePasteboard::Mode::cut : FilePasteboard::Mode::copy);
}

namespace {

// What a paste becomes once the clipboard's bytes are parsed and its items looked for on disk.
struct PastePlan {
    QStringList paths;
    bool move = false;
    bool tooLarge = false;
};

PastePlan planPaste(const FilePasteboard::Snapshot& clip, bool moving, const QString& destination)
{
    PastePlan plan;
    const FilePasteboard::Contents contents = FilePasteboard::parse(clip);
    plan.tooLarge = contents.tooLarge;
    // Existence is asked of the name's own bytes: a name that is not UTF-8 is an item like any other.
    for (const QString& path : contents.paths)
        if (FileOperationQueue::itemExists(path))
            plan.paths.append(path);
    // Files another program (or this one) cut are moved, as every Linux file manager does.
    plan.move = moving || contents.mode == FilePasteboard::Mode::cut;
    if (plan.move)
        plan.paths = DropPlan::notAlreadyIn(plan.paths, destination);
    return plan;
}

} // namespace

void Browser::paste(bool moving, const std::optional<QString>& into)
{
    QString destination;
    if (into)
        destination = *into;
    else if (canReceiveFiles())
        destination = m_location;
    if (destination.isEmpty()) {
        Q_EMIT pasteEnded();
        return;
    }

    // Only the bytes are taken here; parsing a long list and looking at the disk happen on a
    // worker, and the jobs are submitted when the plan comes back.
    const FilePasteboard::Snapshot clip = FilePasteboard::snapshot();
    Mailbox::runThenPost<PastePlan>(
        workPool(), m_mailbox, [clip, moving, destination] { return planPaste(clip, moving, destination); },
        [this, destination, generation = clip.generation](PastePlan plan) {
            if (plan.tooLarge) {
                FileOperationQueue::shared().setNotice(
                    OperationNotice::make(tr("Nothing was pasted"), {FilePasteboard::tooLargeText()}));
            } else if (!plan.paths.isEmpty()) {
                FileOperationQueue::shared().submit(plan.move ? FileOperationKind::move : FileOperationKind::copy,
                                                    plan.paths, destination);
                if (plan.move)
                    FilePasteboard::clearIfUnchanged(generation);
            }
            Q_EMIT pasteEnded();
        });
}

void Browser::receiveDrop(const QStringList& paths, const QString& folder, std::optional<bool> copyModifier)
{
    bool copy = false;
    if (copyModifier)
        copy = *copyModifier;
    else if (const std::optional<bool> delivering = DropCollector::deliveringCopyModifier())
        copy = *delivering;
    else
        copy = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);

    const DropPlan plan = DropPlan::make(paths, folder, copy);
    FileOperationQueue& queue = FileOperationQueue::shared();
    if (!plan.copy.isEmpty())
        queue.submit(FileOperationKind::copy, plan.copy, folder);
    if (!plan.move.isEmpty())
        queue.submit(FileOperationKind::move, plan.move, folder);
}

} // namespace qm
