import QtQuick
import Quillmoor

// The chrome of a pane (its header or bar): a one-point edge in the strong edge colour, firmed
// under increased contrast. Content inside should be clipped by the caller (clip: true) when it
// can reach the corners. `role` names the glass role ("sidebar", "content", "inspector", "bar",
// "floating", ...); it matters only for the glass face, which this platform never shows.
SurfaceShape {
    id: chrome
    property string role: "content"
    property bool glassSuppressed: false

    borderWidth: 1
    borderColor: Theme.firmEdgeStrong
}
