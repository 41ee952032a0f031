#pragma once

// The one place that posts a notice: for the storage alerts, the watched folders and finished work
// (file operations, duplicate scans). post() plays the completion sound when it is switched on and
// shows a banner only while a notification server answers and none of our windows is in front.
// Main thread only; without a server no banner goes out (the Notifications pane says so).

#include "Core/Operations/OperationModel.h"

#include <QDateTime>
#include <QString>

namespace qm {

namespace JobAlerts {

void post(const QString& title, const QString& body);
// Freedesktop servers ask no permission; kept so that every switch that turns notices on says so.
void requestPermission();
// Whether an ended job deserves a notice: notices on, no undo or redo, finished or failed, and it
// ran 10 s or more.
bool wouldAnnounce(const OperationJob& job, const QDateTime& now);
void operationEnded(const OperationJob& job);
// Posts the scan's notice when scan notices are on (the duplicates-grew check is the storage
// alerts' own, FileAlerts::duplicatesMeasured).
void duplicateScanEnded(qint64 groups, qint64 reclaimable);

QString operationTitle(FileOperationKind kind);
QString operationBody(const OperationJob& job);
QString duplicateScanBody(qint64 groups, qint64 reclaimable);

} // namespace JobAlerts

} // namespace qm
