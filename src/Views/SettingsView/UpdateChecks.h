#pragma once

// What the Updates group of the settings window steers: whether the program checks for a new version
// by itself, how often, when it last checked and what came of it, and a check on demand. The
// program's updater (App/Updater, check only: nothing is ever downloaded) is one; `installed()` is
// the one the application handed over, or, where none was (a build or a gallery without the shell),
// an inert one that is not set up and never checks.
//
// Main thread only. A check that fails says so in `outcome` when it ends; nothing here throws.

#include <QDateTime>
#include <QObject>
#include <QString>

namespace qm {

class UpdateChecks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    static constexpr int kDay = 86'400;
    static constexpr int kWeek = 604'800;
    static constexpr int kMonth = 2'592'000;

    // The application's updater (it stays the owner), or none to go back to the inert one.
    static void install(UpdateChecks* checks);
    static UpdateChecks& installed();

    // A feed and its key are configured: checks can be made at all.
    virtual bool configured() const = 0;
    virtual bool checking() const = 0;
    virtual bool automaticChecks() const = 0;
    virtual void setAutomaticChecks(bool on) = 0;
    // Seconds between automatic checks, as stored (it may be none of the menu's three).
    virtual int checkInterval() const = 0;
    virtual void setCheckInterval(int seconds) = 0;
    // When the last check ended (invalid: never).
    virtual QDateTime lastCheck() const = 0;
    // One line on how the last check ended, in the current language ("" before the first).
    virtual QString outcomeText() const = 0;
    // Starts a check the user asked for; `checkEnded` follows when it is over.
    virtual void checkNow() = 0;

Q_SIGNALS:
    void stateChanged();   // configured, checking, automatic checks or the interval
    void checkEnded();
};

} // namespace qm
