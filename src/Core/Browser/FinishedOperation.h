#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace qm {

struct OperationRecord;

// What the browser needs to know of a finished file operation to keep its list current.
struct FinishedOperation {
    enum class Kind { copy, move, trash, rename, extract };

    Kind kind = Kind::copy;
    std::optional<QString> destination;      // the folder it put things into, when it had one
    QList<QPair<QString, QString>> landed;   // (from, to) paths of the items it placed

    // What the queue's history record of a finished operation tells the browser.
    static FinishedOperation of(const OperationRecord& record);
};

} // namespace qm
