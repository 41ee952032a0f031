#pragma once

// One ended job in the queue's history (memory only): what it did and, in `landed`, where every
// item it handled ended up, so that undo can send them back. A plain value on the main thread;
// `landedState` reads the disk with lstat only.

#include "Core/Operations/OperationModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

enum class ItemProbe { present, missing, unreadable };
enum class LandedState { intact, changed, unreadable };

struct OperationRecord {
    QUuid id;
    FileOperationKind kind = FileOperationKind::copy;
    QString title;
    std::optional<QString> destination;
    std::int64_t succeeded = 0;
    std::int64_t failed = 0;
    std::int64_t bytes = 0;
    QDateTime finishedAt;
    QList<LandedPair> landed;
    std::optional<QUuid> reverses;
    bool undone = false;
    bool cancelled = false;   // stopped by the user: what had landed by then stays
    bool stale = false;

    bool isUndo() const { return reverses.has_value(); }
    // "Copied 3 items to Projects · 1 failed"; a cancelled job says so and what it kept:
    // "Cancelled · 2 items kept in Projects", "Cancelled · nothing kept".
    QString summary() const;

    using Probe = std::function<ItemProbe(const QString& path)>;
    // lstat of the path itself: present; ENOENT or ENOTDIR: missing; else unreadable.
    static ItemProbe standardProbe(const QString& path);
    // Where the landed items are now; looks at the first 256 only.
    LandedState landedState(const Probe& probe = standardProbe) const;
    // The current place of landed pair `index`, after the later pairs of the same job moved folders.
    QString currentPlace(int index) const;

    static constexpr int probeLimit = 256;
};

} // namespace qm
