/*
 * Holds the values that background scans read, in two independent stores, each a function-local
 * static behind its own mutex. Setters change the scanner values one at a time and snapshot()
 * copies them together; the pause and the duplicate size are also mirrored in atomics, so a walk
 * can poll them without locking. An index scope is built with make(), handed over whole with
 * publish() and copied out with stored().
 */
#include "Core/Settings/ScannerSettings.h"

#include <atomic>

namespace qm {

namespace {

ScannerSettings::Values& scannerValues()
{
    static ScannerSettings::Values values;
    return values;
}

// Mirrors of the values walks read per entry, stored with the values under the lock.
std::atomic<double> g_breath{ScannerSettings::Values{}.breath};
std::atomic<qint64> g_duplicateCandidateSize{ScannerSettings::Values{}.duplicateCandidateSize};

struct ScopeState {
    std::mutex lock;
    IndexScopeSettings scope;
    bool published = false;
};

ScopeState& scopeState()
{
    static ScopeState state;
    return state;
}

} // namespace

// The mutex is not recursive: code that holds it must not call snapshot() or a setter, which lock
// it again.
std::mutex& ScannerSettings::settingsLock()
{
    static std::mutex lock;
    return lock;
}

ScannerSettings::Values ScannerSettings::snapshot()
{
    std::lock_guard guard(settingsLock());
    return scannerValues();
}

void ScannerSettings::setBreath(double seconds)
{
    std::lock_guard guard(settingsLock());
    scannerValues().breath = seconds;
    g_breath.store(seconds, std::memory_order_relaxed);
}

// Relaxed order is enough for a number read on its own; it says nothing about whether other
// settings changed with it.
double ScannerSettings::breath() { return g_breath.load(std::memory_order_relaxed); }

qint64 ScannerSettings::duplicateCandidateSize() { return g_duplicateCandidateSize.load(std::memory_order_relaxed); }

void ScannerSettings::setUserExclusions(const QStringList& folders)
{
    std::lock_guard guard(settingsLock());
    scannerValues().userExclusions = folders;
}

void ScannerSettings::setIndexHidden(bool hidden)
{
    std::lock_guard guard(settingsLock());
    scannerValues().indexHidden = hidden;
}

void ScannerSettings::setDuplicateCandidateSize(qint64 bytes)
{
    std::lock_guard guard(settingsLock());
    scannerValues().duplicateCandidateSize = bytes;
    g_duplicateCandidateSize.store(bytes, std::memory_order_relaxed);
}

const QStringList& IndexScopeSettings::ruleNames()
{
    static const QStringList names = {
        QStringLiteral("library"),        QStringLiteral("hiddenFolders"), QStringLiteral("buildOutput"),
        QStringLiteral("trash"),          QStringLiteral("mediaLibraries"), QStringLiteral("packages"),
        QStringLiteral("transientFiles"),
    };
    return names;
}

// Filters the fixed rule list instead of copying the argument: {"trash", "library", "trash",
// "other"} becomes {"library", "trash"}. Equal rule sets therefore compare equal, while the order
// of userFolders still counts in a comparison.
IndexScopeSettings IndexScopeSettings::make(const QStringList& disabledRuleNames,
                                            const QStringList& userFolders, bool indexHidden,
                                            const QString& home)
{
    IndexScopeSettings scope;
    // A set of rules: order and repeats in the setting do not matter.
    for (const QString& rule : ruleNames())
        if (disabledRuleNames.contains(rule))
            scope.disabledRules.append(rule);
    scope.userFolders = userFolders;
    scope.indexHidden = indexHidden;
    scope.home = home;
    return scope;
}

// Before the first publish() this is a default scope with an empty home, which published() lets a
// caller tell apart.
IndexScopeSettings IndexScopeSettings::stored()
{
    ScopeState& state = scopeState();
    std::lock_guard guard(state.lock);
    return state.scope;
}

bool IndexScopeSettings::published()
{
    ScopeState& state = scopeState();
    std::lock_guard guard(state.lock);
    return state.published;
}

void IndexScopeSettings::publish(const IndexScopeSettings& scope)
{
    ScopeState& state = scopeState();
    std::lock_guard guard(state.lock);
    state.scope = scope;
    state.published = true;
}

} // namespace qm
