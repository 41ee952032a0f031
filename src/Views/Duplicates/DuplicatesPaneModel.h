#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Core/Duplicates/DuplicateReview.h"

namespace qm {

class DuplicateScanner;
class FileOperationQueue;

// The duplicates pane's model: the groups of the last scan with their copies, the copy each group
// keeps, the marks, and the road of a move to the Trash (plan, confirmation, one job on the
// operation queue, its outcome). It reads and drives the shared scanner and review, and the shared
// operation queue; the disk checks of a move run off the main thread inside the review. Main thread.
class DuplicatesPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString markedText READ markedText NOTIFY changed)
    Q_PROPERTY(bool canMove READ canMove NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)

public:
    explicit DuplicatesPaneModel(QObject* parent = nullptr);

    bool running() const;
    QString statusText() const;
    QString markedText() const;
    bool canMove() const;
    QString confirmText() const { return m_confirm; }
    QString noticeText() const { return m_notice; }
    QVariantList groups() const { return m_groups; }

    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    Q_INVOKABLE bool toggleCopy(const QString& groupId, const QString& path);
    Q_INVOKABLE void toggleExpanded(const QString& groupId);
    Q_INVOKABLE void markAll();
    Q_INVOKABLE void clearMarks();
    // Re-checks the marked copies; a confirmation follows when some can go.
    Q_INVOKABLE void moveMarkedToTrash();
    Q_INVOKABLE void confirmMove();
    Q_INVOKABLE void cancelMove();
    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void changed();
    void groupsChanged();

private:
    void rebuildGroups();
    void planned(DuplicateReview::TrashPlan plan);
    void sent(const std::optional<QUuid>& job);
    void jobsMoved();
    void setNotice(const QString& text);

    DuplicateReview& m_review;
    DuplicateScanner& m_scanner;
    FileOperationQueue& m_queue;
    QVariantList m_groups;
    std::optional<DuplicateReview::TrashPlan> m_plan;
    bool m_busy = false;
    QString m_confirm;
    QString m_notice;
};

} // namespace qm
