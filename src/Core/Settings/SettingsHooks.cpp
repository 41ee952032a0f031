#include "Core/Settings/SettingsHooks.h"

namespace qm {

SettingsHooks& SettingsHooks::shared()
{
    static SettingsHooks hooks;
    return hooks;
}

void SettingsHooks::resetShared()
{
    shared() = SettingsHooks{};
}

} // namespace qm
