#include "Core/Settings/SettingsChanges.h"

namespace qm {

SettingsChanges& SettingsChanges::shared()
{
    static SettingsChanges* changes = new SettingsChanges;   // never torn down: owners may outlive main
    return *changes;
}

} // namespace qm

#include "moc_SettingsChanges.cpp"
