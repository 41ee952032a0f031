#pragma once

// The choices the operations section makes from the queue's state, as plain functions so that each
// rule is checked on its own: what the status line says and which button it offers, the detail line
// and the count of a job row, the trailing control of a history row, and how many records show.
// Pure; any thread. They fail in no way: every input has an answer.

#include "Core/Operations/OperationModel.h"
#include "Core/Operations/OperationRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qm {

struct OperationsStatus {
    enum class Kind { running, paused, waiting, recent, idle };
    enum class Button { none, pause, resume, clearFinished };

    Kind kind = Kind::idle;
    QString text;             // "Copying 3/10", "Paused", "Waiting", "Recent", "Idle"
    double fraction = 0;      // the running job's progress
    Button button = Button::none;

    bool operator==(const OperationsStatus&) const = default;
};

// What the status line reads from the queue.
struct OperationsInput {
    std::optional<OperationJob> running;
    int activeCount = 0;   // waiting, running or paused
    int jobCount = 0;      // every listed job, finished ones included
    int historyCount = 0;
    bool isPaused = false;
};

struct OperationsRules {
    // The status and the one button. "Paused" only while the queue is paused: jobs that wait in an
    // unpaused queue (between two jobs, or the pump about to start) read "Waiting".
    static OperationsStatus status(const OperationsInput& input);

    // A job row's second line: the item being worked on, else the destination folder's name, else
    // "waiting".
    static QString jobDetail(const OperationJob& job);
    // "3/10": done over the job's total.
    static QString jobCount(const OperationJob& job);
    // A running job's bytes, speed and time left once its sizes are known: "12 MB of 48 MB ·
    // 6 MB/s · 6 s left" (the speed and time once a second has passed since it started at `now`),
    // else empty.
    static QString jobTransfer(const OperationJob& job, const QDateTime& now);

    enum class Trailing { none, undoneText, undo, redo };
    static Trailing trailing(const OperationRecord& record);

    // The symbol of a kind of operation ("doc.on.doc", "arrow.right", "trash", ...).
    static QString kindSymbol(FileOperationKind kind);

    // How many of the newest records the history shows.
    static constexpr int historyShown = 12;
    static int shownHistory(int historyCount);
};

} // namespace qm
