import QtQuick
import Quillmoor

// The settings window's content with `query` typed into its search field.
SettingsView {
    id: fixture
    property string query
    Component.onCompleted: fixture.model.query = query
}
