#include "Core/Settings/ScannerSettings.h"

namespace qm {

namespace {

ScannerSettings::Values& scannerValues()
{
    static ScannerSettings::Values values;
    return values;
}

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
}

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
