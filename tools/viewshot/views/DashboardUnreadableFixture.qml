import QtQuick
import Quillmoor

// The dashboard as it stands when the index could not read two of the protected folders: the banner
// above the cards names them.
DashboardScreen {
    blockedFolders: ["Desktop", "Documents"]
}
