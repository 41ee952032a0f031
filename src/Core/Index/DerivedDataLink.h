#pragma once

#include <QString>

#include <optional>

namespace qm {

// Links a per-project build folder inside a DerivedData folder to the project it was built from.
class DerivedDataLink {
public:
    // The project folder named by "info.plist" (key "WorkspacePath") inside a folder that lies
    // directly in a DerivedData folder; nothing in every other case and on any read failure.
    static std::optional<QString> workspaceFolder(const QString& derivedDataFolder);
    // A workspace or project path to the folder that holds it.
    static QString projectFolder(const QString& workspacePath);
    // "My-App-abcdefghijkl" names "My-App": the hash suffix is 8 or more lower-case letters or digits.
    static std::optional<QString> projectName(const QString& folderName);

    static constexpr qint64 maximumInfoBytes = 65536;
};

} // namespace qm
