/*
 * Passes the group's reads and commands on to the UpdateChecks found at construction, keeping no
 * copy of its values. Both of its signals become the one `changed`, at which QML reads the varying
 * properties again.
 */
#include "UpdatesGroupModel.h"

#include "Core/Format/DateStamps.h"

#include <QVariantMap>

namespace qm {

namespace {
constexpr int kIntervals[] = {UpdateChecks::kDay, UpdateChecks::kWeek, UpdateChecks::kMonth};
} // namespace

UpdatesGroupModel::UpdatesGroupModel(QObject* parent) : QObject(parent), m_checks(&UpdateChecks::installed())
{
    connect(m_checks, &UpdateChecks::stateChanged, this, &UpdatesGroupModel::changed);
    connect(m_checks, &UpdateChecks::checkEnded, this, &UpdatesGroupModel::changed);
}

int UpdatesGroupModel::intervalIndexOf(int seconds)
{
    for (int i = 0; i < 3; ++i)
        if (kIntervals[i] == seconds)
            return i;
    return -1;
}

QString UpdatesGroupModel::lastCheckText(const QDateTime& last, const QString& outcome)
{
    if (!last.isValid())
        return tr("Never");
    const QString when = shortStamp(last);
    return outcome.isEmpty() ? when : tr("%1 · %2").arg(when, outcome);
}

QVariantList UpdatesGroupModel::intervals() const
{
    // Paired with kIntervals by position, so both must keep the same order.
    const QString labels[] = {tr("Day"), tr("Week"), tr("Month")};
    QVariantList list;
    for (int i = 0; i < 3; ++i)
        list.append(QVariantMap{{QStringLiteral("label"), labels[i]}, {QStringLiteral("value"), kIntervals[i]}});
    return list;
}

QString UpdatesGroupModel::lastCheckText() const
{
    // Without a set-up updater, an earlier check that is on record still has its date shown.
    if (!checks().configured() && !checks().lastCheck().isValid())
        return tr("Update checks are not set up in this build.");
    if (checks().checking())
        return tr("Checking…");
    return lastCheckText(checks().lastCheck(), checks().outcomeText());
}

void UpdatesGroupModel::setAutomatic(bool on) { checks().setAutomaticChecks(on); }

void UpdatesGroupModel::chooseInterval(int seconds)
{
    // Only the menu's values get through: 604800 is row 1 and is stored, while 3600 gives -1 and
    // is dropped.
    if (intervalIndexOf(seconds) >= 0)
        checks().setCheckInterval(seconds);
}

void UpdatesGroupModel::checkNow()
{
    // A request during a running check is dropped, not queued.
    if (checks().configured() && !checks().checking())
        checks().checkNow();
}

} // namespace qm

#include "moc_UpdatesGroupModel.cpp"
