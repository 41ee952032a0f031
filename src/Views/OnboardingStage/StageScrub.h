#pragma once

#include "StageLook.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StageScrubTransform;

// The scrubbed entrance of one element of the first run's stage: declared inside the element
// (`StageScrub { kind: StageLook.Rise; y: 0.6 }`), it scales the element about its centre, slides
// it, fades it, tilts it about its horizontal axis with the stage's speed and lets it take clicks
// only once its entrance passes 0.92, all from the scroll position (StageLook), so scrolling back
// plays it backwards. It owns the element's scale, opacity and enabled flag. Declared in an element
// that passes its content to an inner item (OnboardingGlass), it moves the item that inner one names
// as `scrubbedElement`. Under the software renderer the tilt is drawn flat (the height squashed by
// the turn's cosine, no perspective): a perspective picture costs that renderer some ten copies. GUI
// thread.
class StageScrub : public StageLook {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit StageScrub(QObject* parent = nullptr);
    ~StageScrub() override;
    void componentComplete() override;

private:
    void apply();
    QPointer<QQuickItem> m_item;
    StageScrubTransform* m_transform = nullptr;
};

} // namespace qm
