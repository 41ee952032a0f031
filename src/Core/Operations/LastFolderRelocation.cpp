/*
 * Keeps the stored last folder in step with relocations: install() registers relocate(), which
 * reads the setting, maps it and writes it back.
 */
#include "Core/Operations/LastFolderRelocation.h"

#include "Core/Operations/PathRelocation.h"
#include "Core/Settings/AppSettings.h"
#include "Platform/Defaults.h"

namespace qm {

void LastFolderRelocation::install(QObject* context)
{
    PathRelocation::registerStore(RelocationStore::other, context, &LastFolderRelocation::relocate);
}

void LastFolderRelocation::relocate(const PathRelocation& relocation)
{
    Defaults& store = Defaults::shared();
    const auto last = store.stringValue(AppSettings::lastFolderKey);
    if (!last || last->isEmpty())
        return;
    // No result, or an empty list, leaves the stored folder as it was.
    if (const auto moved = relocation.relocate({*last}); moved && !moved->isEmpty())
        store.setValue(AppSettings::lastFolderKey, moved->first());
}

} // namespace qm
