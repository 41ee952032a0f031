import QtQuick
import QtQuick.Controls
import Quillmoor

// Picks the card of one piece: the disk hero, the used-space chart, the kinds donut, the activity
// chart, the time of day, the insights, the file age, the reclaimable space, the largest files, the
// treemap, "Worth a look", the version families, growing fastest and the duplicates card are built; every other card
// stands as a placeholder with its title and figure.
Loader {
    id: piece
    property string key
    property DashboardScreenModel screenModel
    property StorageChartsModel charts

    readonly property string title: screenModel ? (screenModel.titles[key] || "") : ""
    readonly property string figure: screenModel ? (screenModel.figures[key] || "") : ""
    DiskCardsModel { id: cardsModel }

    sourceComponent: key === "hero" ? hero
                   : key === "growth" ? growth
                   : key === "breakdown" ? breakdown
                   : key === "activity" ? activity
                   : key === "hourly" ? hourly
                   : key === "insights" ? insights
                   : key === "age" ? age
                   : key === "reclaimable" ? reclaimable
                   : key === "largestFiles" ? largestFiles
                   : key === "treemap" ? treemap
                   : key === "health" ? health
                   : key === "versions" ? versions
                   : key === "duplicates" ? duplicates
                   : key === "fileTypes" ? fileTypes
                   : key === "projects" ? projectsCard
                   : key === "growingFastest" ? growingFastest
                   : placeholder

    Component {
        id: placeholder
        PlaceholderCard {
            key: piece.key
            title: piece.title
            value: piece.figure
        }
    }
    Component { id: reclaimable; ReclaimableCard {} }
    Component { id: largestFiles; LargestFilesCard {} }
    Component { id: health; FileHealthCard {} }
    Component { id: versions; VersionFamiliesCard {} }
    Component { id: fileTypes; FileFormatsCard {} }
    Component { id: projectsCard; ProjectsCard {} }
    Component { id: growingFastest; GrowingFastestCard { range: piece.screenModel ? piece.screenModel.range : 30 } }
    Component { id: treemap; TreemapCard { symbol: piece.screenModel.symbols[piece.key] || "" } }
    Component { id: duplicates; DuplicatesCard { } }
    Component { id: hero; DiskHeroCard { screenModel: piece.screenModel; charts: piece.charts } }
    Component {
        id: growth
        GrowthCard {
            range: piece.screenModel ? piece.screenModel.range : 30
            onRangePicked: days => { if (piece.screenModel) piece.screenModel.range = days }
        }
    }
    Component { id: breakdown; BreakdownCard { cards: cardsModel } }
    Component { id: activity; ActivityCard { cards: cardsModel } }
    Component { id: hourly; TimeOfDayCard { cards: cardsModel } }
    Component { id: insights; InsightsCard { cards: cardsModel } }
    Component { id: age; FileAgeCard { cards: cardsModel } }
}
