/*
 * Works out badge counts, the additive click and the split of the stacked body from the arguments
 * alone; stack() settles the handles first and lets the store divide only what is left.
 */
#include "PanelRules.h"

#include <algorithm>

namespace qm {

std::optional<int> PanelRules::badge(Section section, std::optional<int> shelfPaths, int activeJobs, int queuedFiles)
{
    switch (section) {
    case Section::details: return std::nullopt;
    case Section::shelf:
        if (!shelfPaths || *shelfPaths < 1)
            return std::nullopt;
        return shelfPaths;
    case Section::operations: {
        // Both sources share one number: 2 jobs and 3 files give 5.
        const int sum = activeJobs + queuedFiles;
        return sum < 1 ? std::nullopt : std::optional<int>(sum);
    }
    }
    return std::nullopt;
}

bool PanelRules::additive(bool isSplit, Qt::KeyboardModifiers modifiers)
{
    return isSplit || modifiers.testFlag(Qt::ControlModifier);
}

PanelRules::Stack PanelRules::stack(const ControlPanelStore& store, const QList<Section>& sections, double bodyHeight)
{
    Stack out;
    out.handles = std::max<int>(0, int(sections.size()) - 1);
    // Three sections in 318 points have 2 handles of 9, which leaves 300 to share.
    out.available = std::max(0.0, bodyHeight - handleHeight * out.handles);
    const ControlPanelStore::Weights heights = store.heights(sections, out.available);
    // Read back in the order of `sections`, since the store answers by section; one without an
    // answer gets 0, so the list keeps one height per section.
    for (Section section : sections)
        out.heights.append(heights.value(section, 0.0));
    return out;
}

} // namespace qm
