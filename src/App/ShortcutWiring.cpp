/*
 * Flattens the command table into key, title and shortcuts entries, keeping the table's order.
 */
#include "App/ShortcutWiring.h"

#include "App/CommandContext.h"
#include "Views/SettingsPanes/ShortcutList.h"

namespace qm {

void installShortcutList()
{
    QList<BoundCommand> commands;
    for (const CommandSpec& spec : CommandTable::all())
        commands.append({spec.key, spec.title, spec.shortcuts});
    // Handed over whole, once every command is in.
    ShortcutList::setCommands(std::move(commands));
}

} // namespace qm
