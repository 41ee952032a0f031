import QtQuick
import Quillmoor

// The small upper-case caption over a group of rows or controls: `text` looked up for translation,
// upper-cased in the current locale, 10 points semibold with 0.9 of tracking in tertiary text
// (mixed halfway toward primary under increased contrast).
Text {
    property string label
    text: qsTranslate("SectionLabel", label).toLocaleUpperCase(Qt.locale())
    textFormat: Text.PlainText
    font.pixelSize: Theme.fontCaption
    font.weight: Theme.weightSemibold
    font.letterSpacing: 0.9
    color: Theme.increasedContrast ? Theme.mixTowardsPrimary(Theme.textTertiary, 0.5) : Theme.textTertiary
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
