/*
 * Drives the move of marked copies to the Trash as a chain of asynchronous steps. begin() has the
 * marks checked, planned() opens the confirmation or ends in a warning, confirm() sends the plan,
 * sent() takes the answer, and report() turns a finished job's outcome into a notice. The members
 * m_checking, m_confirming and m_sending tell which step is under way and keep begin() from
 * starting a second chain. The dialog's texts are built from the plan by static functions that
 * need no flow object.
 */
#include "DuplicateTrashFlow.h"

#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Palette/PathDisplay.h"

#include <QMap>

#include <algorithm>
#include <utility>

namespace qm {

// The closures that use the review hold a QPointer, not a reference. A port that outlives its
// review then reads as having no marks, no pending job, no refusal and no outcome.
DuplicateTrashFlow::Port DuplicateTrashFlow::Port::of(DuplicateReview& review)
{
    QPointer<DuplicateReview> r(&review);
    Port port;
    port.marked = [r] { return r ? r->marked() : QSet<QString>(); };
    port.hasPendingJob = [r] { return r && r->hasPendingJob(); };
    port.plan = [r](std::function<void(Plan)> done) {
        if (r)
            r->plan(std::move(done));
    };
    port.send = [r](const Plan& plan, std::function<void(std::optional<QUuid>)> done) {
        if (r)
            r->send(plan, std::move(done));
    };
    port.sendRefusal = [r] { return r ? r->sendRefusal() : std::nullopt; };
    port.withdraw = [r](const QSet<QString>& paths) {
        if (r)
            r->withdraw(paths);
    };
    port.harvest = [r] {
        if (r)
            r->harvest();
    };
    port.takeOutcome = [r] { return r ? r->takeOutcome() : std::nullopt; };
    port.bytes = [](qint64 bytes) { return ByteFormat::string(bytes); };
    port.breadcrumb = [](const QString& folder) { return PathDisplay::breadcrumb(folder); };
    return port;
}

DuplicateTrashFlow::DuplicateTrashFlow(Port port, QObject* parent) : QObject(parent), m_port(std::move(port)) {}

void DuplicateTrashFlow::begin()
{
    // An open confirmation blocks a new check too, since the new plan would replace the one the
    // user is being asked about.
    if (m_port.hasPendingJob() || m_checking || m_sending || m_confirming)
        return;
    m_checking = true;
    Q_EMIT changed();
    check();
}

void DuplicateTrashFlow::check()
{
    // The snapshot is taken before the plan is requested, so planned() can tell whether the marks
    // moved in between.
    m_checked = m_port.marked();
    m_port.plan([self = QPointer(this)](Plan plan) {
        if (self)
            self->planned(std::move(plan));
    });
}

void DuplicateTrashFlow::planned(Plan plan)
{
    // Marks changed while the disk was read: the plan no longer matches what the screen shows.
    if (m_port.marked() != m_checked) {
        // m_checking stays true through the repeat, so begin() stays blocked. With marks {a, b} at
        // the request and {a} at the answer, the first plan is dropped whole, its missing list
        // included, and {a} is checked again.
        check();
        return;
    }
    m_checking = false;
    QSet<QString> missing;
    for (const ScannedFile& file : plan.missing)
        missing.insert(file.entry.path);
    if (!missing.isEmpty())
        m_port.withdraw(missing);
    // One ready copy is enough to ask; changed copies are then only mentioned in the dialog.
    if (!plan.ready.isEmpty())
        m_confirming = std::move(plan);
    else
        setNotice(DuplicateNotice{DuplicateNotice::Tone::warning, nothingLeftMessage(plan), {}});
    // Needed even after setNotice(), which stays silent when the notice is the same, although
    // m_checking has changed.
    Q_EMIT changed();
}

void DuplicateTrashFlow::confirm()
{
    if (!m_confirming)
        return;
    // Taking the plan out closes the question before anything is sent, so a second confirm() finds
    // nothing and returns.
    const Plan plan = *std::exchange(m_confirming, std::nullopt);
    m_sending = true;
    Q_EMIT changed();
    m_port.send(plan, [self = QPointer(this)](std::optional<QUuid> job) {
        if (self)
            self->sent(job);
    });
}

void DuplicateTrashFlow::sent(const std::optional<QUuid>& job)
{
    m_sending = false;
    if (!job) {
        // The review's own reason is preferred; the general text stands in when it gives none.
        const std::optional<QString> refusal = m_port.sendRefusal();
        setNotice(DuplicateNotice{DuplicateNotice::Tone::warning,
                                  refusal.value_or(tr("Nothing could be moved to the Trash.")), {}});
    }
    Q_EMIT changed();
    // A job can end before this answer arrives.
    if (job)
        report();
}

void DuplicateTrashFlow::cancel()
{
    if (!m_confirming)
        return;
    m_confirming.reset();
    Q_EMIT changed();
}

void DuplicateTrashFlow::report()
{
    m_port.harvest();
    const std::optional<DuplicateReview::Outcome> outcome = m_port.takeOutcome();
    // Without an outcome the present notice stays as it is, so a call that comes too early does no
    // harm to it.
    if (!outcome) {
        Q_EMIT changed();
        return;
    }
    const QString size = m_port.bytes(outcome->reclaimed);
    // Any failure is reported, even when 0 bytes were moved. An outcome with no failures and 0
    // bytes leaves the earlier notice standing.
    const bool reports = !outcome->failures.isEmpty() || outcome->reclaimed >= 1;
    if (!outcome->failures.isEmpty()) {
        m_notice = DuplicateNotice{DuplicateNotice::Tone::warning,
                                   countText(outcome->failures.size(),
                                             tr("%1 moved to the Trash. %n copy could not be moved."),
                                             tr("%1 moved to the Trash. %n copies could not be moved."))
                                       .arg(size),
                                   outcome->failures};
    } else if (outcome->reclaimed >= 1) {
        m_notice = DuplicateNotice{DuplicateNotice::Tone::good, tr("%1 moved to the Trash.").arg(size), {}};
    }
    // The notice is assigned directly above because setNotice() would clear this flag, which
    // moveUndone() needs to recognise a move's report.
    if (reports)
        m_noticeReportsMove = true;
    Q_EMIT changed();
}

void DuplicateTrashFlow::moveUndone()
{
    // A notice set through setNotice() since the move has cleared the flag, so undoing the move
    // leaves that one on show.
    if (m_noticeReportsMove)
        setNotice(std::nullopt);
}

void DuplicateTrashFlow::withdrawMissing(const QString& path)
{
    m_port.withdraw({path});
    setNotice(DuplicateNotice{DuplicateNotice::Tone::warning,
                              tr("That copy is no longer on the disk. It has been taken out of the results."), {}});
}

void DuplicateTrashFlow::setNotice(std::optional<DuplicateNotice> notice)
{
    // Cleared before the comparison, so even a notice equal to the one on show stops counting as a
    // move's report.
    m_noticeReportsMove = false;
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT changed();
}

QString DuplicateTrashFlow::title() const
{
    if (!m_confirming)
        return tr("Move to Trash");
    return title(m_confirming->ready.size());
}

QString DuplicateTrashFlow::title(qint64 ready)
{
    return countText(ready, tr("Move %n copy to Trash?"), tr("Move %n copies to Trash?"));
}

QString DuplicateTrashFlow::moreFolders(qint64 more)
{
    return countText(more, tr("…and %n more folder"), tr("…and %n more folders"));
}

QString DuplicateTrashFlow::message() const
{
    return m_confirming ? message(*m_confirming, m_port.bytes, m_port.breadcrumb) : QString();
}

QString DuplicateTrashFlow::message(const Plan& plan, const std::function<QString(qint64)>& bytes,
                                    const std::function<QString(const QString&)>& breadcrumb)
{
    // Only ready copies are summed: two of 300 and 500 bytes pass 800 to the formatter, whatever
    // the changed ones hold.
    qint64 total = 0;
    for (const ScannedFile& file : plan.ready)
        total += file.entry.bytes;
    QStringList paragraphs{
        tr("%1 will be moved to the Trash. You can put the files back from there, or undo with Ctrl+Z.")
            .arg(bytes(total))};
    if (const std::optional<QString> where = places(plan.ready, breadcrumb))
        paragraphs.append(*where);
    if (!plan.changed.isEmpty())
        paragraphs.append(countText(plan.changed.size(),
                                    tr("%n copy has changed since the scan and will be left alone."),
                                    tr("%n copies have changed since the scan and will be left alone.")));
    return paragraphs.join(QStringLiteral("\n\n"));
}

std::optional<QString> DuplicateTrashFlow::places(const QList<ScannedFile>& entries,
                                                  const std::function<QString(const QString&)>& breadcrumb)
{
    // No value, rather than an empty text, lets message() leave the paragraph out.
    if (entries.isEmpty())
        return std::nullopt;
    QMap<QString, int> counts;   // ordered by label: equal counts stay in label order below
    for (const ScannedFile& file : entries) {
        // Counted by label, not by path, so folders that share a breadcrumb fall into one line.
        ++counts[breadcrumb(parentPath(file.entry.path))];
    }
    QList<std::pair<QString, int>> labels;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        labels.append({it.key(), it.value()});
    // The sort must be stable to keep label order among equals. Counts A 1, B 3, C 1, D 2 become
    // B, D, A, C: the lines show 3 × B, 2 × D and 1 × A, and C goes into "…and 1 more folder".
    std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, labels.size()); ++i)
        lines.append(QString::number(labels[i].second) + QStringLiteral(" × ") + labels[i].first);
    if (labels.size() > 3)
        lines.append(moreFolders(labels.size() - 3));
    return lines.join(QLatin1Char('\n'));
}

QString DuplicateTrashFlow::nothingLeftMessage(const Plan& plan)
{
    // When some copies changed and others vanished, the changed text is the one shown.
    if (!plan.changed.isEmpty())
        return tr("Those copies have changed since the scan, so Quillmoor left them alone. Scan again to compare "
                  "them as they are now.");
    return tr("Those copies are no longer on the disk. They have been taken out of the results.");
}

} // namespace qm

#include "moc_DuplicateTrashFlow.cpp"
