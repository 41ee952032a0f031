#include "GitState.h"

#include <QCoreApplication>

namespace qm::GitStates {

QString rawValue(GitState state)
{
    switch (state) {
    case GitState::modified: return QStringLiteral("modified");
    case GitState::added: return QStringLiteral("added");
    case GitState::deleted: return QStringLiteral("deleted");
    case GitState::renamed: return QStringLiteral("renamed");
    case GitState::untracked: return QStringLiteral("untracked");
    case GitState::conflicted: return QStringLiteral("conflicted");
    }
    return {};
}

std::optional<GitState> fromRawValue(const QString& text)
{
    for (GitState state : {GitState::modified, GitState::added, GitState::deleted, GitState::renamed,
                           GitState::untracked, GitState::conflicted})
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
}

QString label(GitState state)
{
    switch (state) {
    case GitState::modified: return QCoreApplication::translate("GitState", "modified");
    case GitState::added: return QCoreApplication::translate("GitState", "staged");
    case GitState::deleted: return QCoreApplication::translate("GitState", "deleted");
    case GitState::renamed: return QCoreApplication::translate("GitState", "renamed");
    case GitState::untracked: return QCoreApplication::translate("GitState", "untracked");
    case GitState::conflicted: return QCoreApplication::translate("GitState", "conflicted");
    }
    return {};
}

QString letter(GitState state)
{
    switch (state) {
    case GitState::modified: return QStringLiteral("M");
    case GitState::added: return QStringLiteral("A");
    case GitState::deleted: return QStringLiteral("D");
    case GitState::renamed: return QStringLiteral("R");
    case GitState::untracked: return QStringLiteral("?");
    case GitState::conflicted: return QStringLiteral("!");
    }
    return {};
}

int color(GitState state)
{
    switch (state) {
    case GitState::modified: return 0xFFB340;
    case GitState::added: return 0x32D74B;
    case GitState::deleted: return 0xFF453A;
    case GitState::renamed: return 0x5E9BFF;
    case GitState::untracked: return 0x8E8E93;
    case GitState::conflicted: return 0xFF453A;
    }
    return 0x8E8E93;
}

} // namespace qm::GitStates
