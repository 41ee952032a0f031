#pragma once

// What the shelf store asks of the rest of the program, gathered in one value so that tests hand in
// fakes: the size of an entry (on a worker thread), the move of the shelf's files and the operation
// history, the clear-confirmation setting, and the mount roots for pruning. standard() gives the shared
// services' own (the move straight to the file-operation queue); shared() is the table the shared shelf
// store is made with, standard() until the application's wiring routes the move through the file
// actions (App/ShellWiring), before the store is first used. Main thread.

#include "Platform/CancelToken.h"
#include "Core/Stores/VanishedPaths.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace qm {

// A finished job as the shelf reads it from the operation history.
struct LandedRecord {
    QUuid id;
    QList<QPair<QString, QString>> landed;   // (from, to) of every item the job really moved
};

struct ShelfServices {
    // Bytes of one entry, a folder with its contents; called on a worker thread, checks `cancel`.
    std::function<qint64(const QString& path, const CancelToken& cancel)> sizeOf;
    // Submits a move job; its identity, or nothing when the queue refused it.
    std::function<std::optional<QUuid>(const QStringList& paths, const QString& folder)> submitMove;
    // The operation history, newest first.
    std::function<QList<LandedRecord>()> history;
    std::function<bool()> confirmClear;
    std::function<void(bool)> setConfirmClear;
    // Mount roots for pruning; called on a worker thread.
    std::function<VanishedPaths::Mounts()> roots;

    static ShelfServices standard();
    static ShelfServices& shared();
};

} // namespace qm
