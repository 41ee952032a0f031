/*
 * Builds the notices for ended file jobs and duplicate scans. Each of the two "ended" functions
 * first tests whether its notice is wanted, then has the text made by the helpers here and hands
 * title and body to post(). There the sound and the banner are decided separately, so either can
 * happen without the other. Nothing is remembered between calls.
 */
#include "Core/Alerts/JobAlerts.h"

#include "Core/Alerts/AlertEnvironment.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>

namespace qm {

namespace {
QString JobAlertsText(const char* text)
{
    return QCoreApplication::translate("JobAlerts", text);
}
} // namespace

void JobAlerts::post(const QString& title, const QString& body)
{
    const AlertEnvironment& env = AlertEnvironment::current();
    // The sound comes before the banner's early return, so it plays even with no server or with
    // our window in front.
    if (AppSettings::shared().playDoneSound() && env.playSound)
        env.playSound();
    if (!env.canShow() || (env.isActive && env.isActive()))
        return;
    env.show({title, body, QString(), false});
}

void JobAlerts::requestPermission() {}

bool JobAlerts::wouldAnnounce(const OperationJob& job, const QDateTime& now)
{
    if (!AppSettings::shared().notifyJobsDone() || job.reverses)
        return false;
    if (job.state != OperationState::finished && job.state != OperationState::failed)
        return false;
    // The limit is inclusive: a run of 9,999 ms stays silent, one of 10,000 ms is announced. A job
    // without a valid start time is never announced.
    return job.startedAt && job.startedAt->isValid() && job.startedAt->msecsTo(now) >= 10'000;
}

QString JobAlerts::operationTitle(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return JobAlertsText("Copying finished");
    case FileOperationKind::move: return JobAlertsText("Moving finished");
    case FileOperationKind::trash: return JobAlertsText("Moving to the Trash finished");
    case FileOperationKind::rename: return JobAlertsText("Renaming finished");
    case FileOperationKind::extract: return JobAlertsText("Extraction finished");
    }
    return {};
}

QString JobAlerts::operationBody(const OperationJob& job)
{
    // A job that finished but left some items behind takes this form too: 8 completed and 2
    // failures read "8 done, 2 could not be handled."
    if (job.state == OperationState::failed || !job.failures.isEmpty())
        return JobAlertsText("%1 done, %2 could not be handled.").arg(job.completed).arg(job.failures.size());
    return countText(job.completed, JobAlertsText("%n item done."), JobAlertsText("%n items done."));
}

void JobAlerts::operationEnded(const OperationJob& job)
{
    if (!wouldAnnounce(job, AlertEnvironment::current().currentTime()))
        return;
    post(operationTitle(job.kind), operationBody(job));
}

QString JobAlerts::duplicateScanBody(qint64 groups, qint64 reclaimable)
{
    if (groups == 0)
        return JobAlertsText("No duplicates found.");
    // The size is filled in last, so both the singular and the plural text must carry %1.
    return countText(groups, JobAlertsText("%n group found \u2014 %1 could be freed."),
                     JobAlertsText("%n groups found \u2014 %1 could be freed."))
        .arg(ByteFormat::string(reclaimable, SizeUnits::decimal));
}

void JobAlerts::duplicateScanEnded(qint64 groups, qint64 reclaimable)
{
    if (!AppSettings::shared().notifyDuplicateScan())
        return;
    post(JobAlertsText("Duplicate scan finished"), duplicateScanBody(groups, reclaimable));
}

} // namespace qm
