#pragma once

// The duplicates review's move to the Trash, as the screen sees it: re-check the marks (again while
// they change under the check), take vanished copies out, ask with a summary of what goes and from
// where, hand one job to the queue through the review, and turn its outcome into the one notice.
// It also raises the notice of a copy found missing when the user shows or previews it.
//
// Main thread only. The disk checks run inside the review (off the main thread); their answers come
// back here on the main thread. Everything the flow uses of the review and the queue goes through
// `Port`, so tests drive it with a fake; a dead flow ignores late answers. Never fails: whatever goes
// wrong ends as a warning notice and loses no mark.

#include "Core/Duplicates/DuplicateReview.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace qm {

struct DuplicateNotice {
    enum class Tone { good, warning };
    Tone tone = Tone::warning;
    QString text;
    QStringList detail;
    bool operator==(const DuplicateNotice&) const = default;
};

class DuplicateTrashFlow : public QObject {
    Q_OBJECT

public:
    using Plan = DuplicateReview::TrashPlan;

    struct Port {
        std::function<QSet<QString>()> marked;
        std::function<bool()> hasPendingJob;
        std::function<void(std::function<void(Plan)>)> plan;
        std::function<void(const Plan&, std::function<void(std::optional<QUuid>)>)> send;
        std::function<std::optional<QString>()> sendRefusal;
        std::function<void(const QSet<QString>&)> withdraw;
        std::function<void()> harvest;
        std::function<std::optional<DuplicateReview::Outcome>()> takeOutcome;
        std::function<QString(qint64)> bytes;                   // byte text in the size units of the settings
        std::function<QString(const QString&)> breadcrumb;      // a folder's short label

        static Port of(DuplicateReview& review);
    };

    explicit DuplicateTrashFlow(Port port, QObject* parent = nullptr);

    bool checking() const { return m_checking; }
    bool sending() const { return m_sending; }
    const std::optional<Plan>& confirming() const { return m_confirming; }
    const std::optional<DuplicateNotice>& notice() const { return m_notice; }

    // Starts the check of the marks; nothing while a check, a send or an earlier job is under way.
    void begin();
    // The dialog's "Move to Trash": submits the plan on show.
    void confirm();
    // The dialog's "Cancel" (or any dismissal): nothing moves, every mark stays.
    void cancel();
    // Takes in the outcome of a finished job, once, as a notice.
    void report();
    // A copy the user asked to show or preview is gone: out of the results, with its notice.
    void withdrawMissing(const QString& path);
    // Copies a reported move had taken away are back (the move was undone): its notice goes.
    void moveUndone();
    void setNotice(std::optional<DuplicateNotice> notice);

    // The dialog's texts.
    QString title() const;
    // "Move 1 copy to Trash?", "Move 2 copies to Trash?".
    static QString title(qint64 ready);
    // "…and 1 more folder", "…and 2 more folders".
    static QString moreFolders(qint64 more);
    QString message() const;
    static QString message(const Plan& plan, const std::function<QString(qint64)>& bytes,
                           const std::function<QString(const QString&)>& breadcrumb);
    static std::optional<QString> places(const QList<ScannedFile>& entries,
                                         const std::function<QString(const QString&)>& breadcrumb);
    static QString nothingLeftMessage(const Plan& plan);

Q_SIGNALS:
    void changed();

private:
    void check();
    void planned(Plan plan);
    void sent(const std::optional<QUuid>& job);

    Port m_port;
    bool m_checking = false;
    bool m_sending = false;
    QSet<QString> m_checked;
    std::optional<Plan> m_confirming;
    std::optional<DuplicateNotice> m_notice;
    bool m_noticeReportsMove = false;   // the notice is a move's outcome
};

} // namespace qm
