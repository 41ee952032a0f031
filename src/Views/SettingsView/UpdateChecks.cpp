/*
 * Keeps one slot for the whole process with the installed checker and falls back to an inert
 * object while the slot is empty, so installed() can hand out a reference in either case.
 */
#include "UpdateChecks.h"

#include <QPointer>

namespace qm {

namespace {

// No updater in this process: nothing is set up and nothing is checked.
class NoUpdateChecks final : public UpdateChecks {
public:
    bool configured() const override { return false; }
    bool checking() const override { return false; }
    bool automaticChecks() const override { return false; }
    void setAutomaticChecks(bool) override {}
    int checkInterval() const override { return kDay; }
    void setCheckInterval(int) override {}
    QDateTime lastCheck() const override { return {}; }
    QString outcomeText() const override { return {}; }
    void checkNow() override {}
};

QPointer<UpdateChecks>& current()
{
    // The slot does not own the checker: once its owner destroys it, the pointer reads null and
    // the fallback takes over.
    static QPointer<UpdateChecks> checks;
    return checks;
}

} // namespace

void UpdateChecks::install(UpdateChecks* checks) { current() = checks; }

UpdateChecks& UpdateChecks::installed()
{
    if (UpdateChecks* checks = current().data())
        return *checks;
    static NoUpdateChecks none;
    return none;
}

} // namespace qm

#include "moc_UpdateChecks.cpp"
