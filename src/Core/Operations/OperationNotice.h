#pragma once

// The one notice the file-operation queue shows at a time: refused items, failed steps, undo
// problems and extraction trouble. A plain value, made and read on the main thread; a new notice
// replaces the one before, shown or not.

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace qm {

// The one action a notice may offer: a button title and what it runs on the main thread.
struct NoticeRecovery {
    QString title;
    std::function<void()> run;
};

struct OperationNotice {
    QUuid id;
    QString title;
    QStringList reasons;
    std::optional<QString> details;
    bool expanded = false;
    std::optional<NoticeRecovery> recovery;

    // The alert's message: at most five reasons, then "…and N more.", then the details once expanded.
    QString body() const;
    // Details exist, are not empty and are not shown yet.
    bool canExpand() const;

    // A new notice with a fresh id, not expanded.
    static OperationNotice make(const QString& title, const QStringList& reasons,
                                std::optional<QString> details = std::nullopt,
                                std::optional<NoticeRecovery> recovery = std::nullopt);

    // The common texts.
    static QString someFilesNotChanged();   // "Some files were not changed"
    static QString cannotPutInsideItself(const QString& name);
    static QString nothingToUndo();         // "Nothing to undo"
    static QString movedOrDeletedSince();   // "Some of those files have moved or been deleted since."
};

} // namespace qm
