#pragma once

// What each tour stop shows on the real window while its card is up: the drawn pointer flies in,
// clicks the spotlighted control and the window reacts for real (the search field fills, the view
// mode flips and back, the dashboard or the favourites open, the panel opens, a panel section is
// added, the panel's divider is dragged). A demonstration is a script for `TourScriptRunner`, made
// after the stop's revert has put back what the stop saved on arrival, so one that starts again
// starts from the same state. With motion off, or when the control's frame is not on screen, the
// stop's change happens at once without the pointer, or nothing happens. What a demonstration
// changes is put back by the stop's revert (`TourStaging`), never by the script.
//
// Main thread only. Nothing fails: a frame that is missing is a fallback, not an error.

#include "Core/Tour/TourScriptRunner.h"
#include "Core/Tour/TourStops.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

class Browser;
class ControlPanelStore;
class TourPointerDriver;
struct FileItem;

struct TourStage {
    Browser& browser;
    ControlPanelStore& panel;
    TourPointerDriver& pointer;
    // An anchor's frame in the overlay's coordinates, none when it is not on screen.
    std::function<std::optional<QRectF>(const QString&)> frame;
    // The stop has opened its second view: the spotlight moves on.
    std::function<void()> markMoved;
    bool animate = true;
};

// The script of `step`'s demonstration, read from the window as it is now.
TourScript tourDemonstration(TourStep step, const TourStage& stage);

// The word the search stop types: the first shown name (extension dropped) longer than three
// characters that starts with a letter, else the first name, else "photo"; its first four
// characters, lowercased.
QString tourSampleWord(const QList<FileItem>& items);

} // namespace qm
