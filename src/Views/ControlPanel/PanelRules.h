#pragma once

// The control panel's small decisions as plain functions: the count badge of each tab, whether a
// tab click adds to the stack and how the stacked body shares its height (whether the Shelf tab takes
// a drop is the shelf's own rule, ShelfRules::takesDrop). Pure; any thread; every input has an answer.

#include "Core/Stores/ControlPanelStore.h"

#include <QList>

#include <optional>

namespace qm {

struct PanelRules {
    using Section = ControlPanelStore::Section;

    // The shelf: its paths (none without a shelf or paths); operations: unfinished jobs plus queued
    // files (none below 1); details: none.
    static std::optional<int> badge(Section section, std::optional<int> shelfPaths, int activeJobs, int queuedFiles);

    // A click adds or takes away a section (instead of showing it alone) while split is on or Ctrl
    // is held.
    static bool additive(bool isSplit, Qt::KeyboardModifiers modifiers);

    static constexpr double handleHeight = 9;
    struct Stack {
        double available = 0;   // the body less the handles, never below 0
        QList<double> heights;  // one per section, in order
        int handles = 0;
        bool operator==(const Stack&) const = default;
    };
    // The stacked body of `sections` in `bodyHeight` points, shared by the store's weights.
    static Stack stack(const ControlPanelStore& store, const QList<Section>& sections, double bodyHeight);
};

} // namespace qm
