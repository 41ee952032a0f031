#include "App/ShellWiring.h"

#include "App/MenuBarController.h"
#include "Platform/Defaults.h"

namespace qm {

ShellServices makeShellServices()
{
    ShellServices s;
    s.menuBarEnabled = [] { return Defaults::shared().boolValue(QStringLiteral("QVR.settings.menuBar")).value_or(true); };
    s.readInputs = nullptr;
    return s;
}

} // namespace qm
