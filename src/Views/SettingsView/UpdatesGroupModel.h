#pragma once

// The Updates group's state over the installed UpdateChecks: whether checks are set up in this build,
// the automatic-check switch, the interval menu's choice (none when the stored interval is not one of
// a day, a week or a month: the menu then shows no choice and the interval stays until one is
// picked), and the "Last checked" line, which follows the end of every check with its outcome rather
// than reading the date while a check has only started.
//
// One per shown group. Main thread only; a check that fails shows its outcome in `lastCheckText`.

#include "UpdateChecks.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class UpdatesGroupModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic NOTIFY changed)
    // [{ label, value }]: Day, Week, Month in seconds.
    Q_PROPERTY(QVariantList intervals READ intervals CONSTANT)
    Q_PROPERTY(int interval READ interval NOTIFY changed)
    Q_PROPERTY(int intervalIndex READ intervalIndex NOTIFY changed)
    Q_PROPERTY(QString lastCheckText READ lastCheckText NOTIFY changed)

public:
    explicit UpdatesGroupModel(QObject* parent = nullptr);

    // The menu's row for a stored interval, or -1 for one that is none of the three.
    static int intervalIndexOf(int seconds);
    // "Never", or the date and time of the last check, then the outcome when there is one.
    static QString lastCheckText(const QDateTime& last, const QString& outcome);

    bool configured() const { return checks().configured(); }
    bool checking() const { return checks().checking(); }
    bool automatic() const { return checks().automaticChecks(); }
    QVariantList intervals() const;
    int interval() const { return checks().checkInterval(); }
    int intervalIndex() const { return intervalIndexOf(interval()); }
    QString lastCheckText() const;

    Q_INVOKABLE void setAutomatic(bool on);
    Q_INVOKABLE void chooseInterval(int seconds);
    Q_INVOKABLE void checkNow();

Q_SIGNALS:
    void changed();

private:
    UpdateChecks& checks() const { return m_checks ? *m_checks : UpdateChecks::installed(); }

    QPointer<UpdateChecks> m_checks;
};

} // namespace qm
