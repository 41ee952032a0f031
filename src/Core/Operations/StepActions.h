#pragma once

// The file work of one step of the file-operation queue: move to the Trash, copy, move, rename,
// putting an item back out of a Trash folder, and the case-only rename. Nothing here touches the
// queue; every function is static, works only with its arguments and the disk, and is called on
// the queue's worker thread, one step at a time. Every error becomes a failure with a user-facing
// reason; nothing is ever replaced (see FileTransfer), and a cancelled or failed copy leaves no
// partial item behind.

#include "Core/Operations/OperationModel.h"
#include "Platform/CancelToken.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

class StepActions {
public:
    using Progress = std::function<void(std::int64_t bytes)>;

    static StepOutcome perform(FileOperationKind kind, const OperationStep& step, const CancelToken& cancel,
                               const Progress& progress = {});
    // A run of Trash steps with one flush per Trash folder instead of one per item: every item's
    // info file is written first, all of them are made durable together, then the items are moved
    // in order (each checked again by trashRefusal() just before it goes). One outcome
    // per step, in order; the same outcomes perform() gives one step at a time.
    static QList<StepOutcome> trashRun(const QList<OperationStep>& steps);

    // Why a Trash step's item must stay now: in a Trash already, no longer empty when it goes only
    // while empty, or its guard's reason; none when it may go.
    static std::optional<QString> trashRefusal(const OperationStep& step);
    // Whether the item at `path` (never followed when a link) is empty: a regular file of no bytes,
    // or a folder whose only entries are named ".DS_Store". Anything unreadable is not empty.
    static bool isStillEmpty(const QString& path);
    // Same name, and parents that are the same folder once links are resolved.
    static bool sameLocation(const QString& a, const QString& b);
    // The path lies inside the "files" folder of a freedesktop Trash (the home Trash, or a
    // volume's ".Trash/$uid" or ".Trash-$uid").
    static bool isInTrash(const QString& path);
    // Puts a trashed item back to `target` (never replacing anything) and removes its info file.
    static StepOutcome moveOutOfTrash(const QString& source, const QString& target, const CancelToken& cancel,
                                      const Progress& progress);

    static QString extractionStepText();   // "An extraction can’t be done one file at a time."
    static QString nowhereText();          // "There is nowhere to put it."
    static QString trashDeniedText();
    static QString folderGoneText(const QString& folder); // "The folder “Project” is no longer there."
    static QString inTrashText();          // "It is in the Trash already. Delete it permanently instead."
    static QString noLongerEmptyText();    // "It is no longer empty, so it was left where it is."
    // The prefix of the temporary name a case-only rename passes through.
    static QString caseRenamePrefix() { return QStringLiteral(".quillmoor-rename-"); }
};

} // namespace qm
