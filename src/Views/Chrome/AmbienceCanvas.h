#pragma once

#include "AmbienceModel.h"

#include <QPointer>
#include "Theme/PaintedImageItem.h"
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Draws the top bar's ambient light as its model says at each frame: five elliptic glows, the
// breathing over them, the soft edge that fades the light out over the last 35 % of its height,
// and the strength over all. Redraws ten times a second while something moves or fades, and not
// at all once everything has settled. Main thread (painting on the scene graph's terms);
// without a model, or with an empty ramp, it draws nothing.
class AmbienceCanvas : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::AmbienceModel* model READ model WRITE setModel NOTIFY modelChanged)
    // Off: a host calls advance() at its own frames (the top bar draws its ticker and light in the
    // same ones); `moving` says whether it needs to.
    Q_PROPERTY(bool ownFrames READ ownFrames WRITE setOwnFrames NOTIFY ownFramesChanged)
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)

public:
    explicit AmbienceCanvas(QQuickItem* parent = nullptr);

    AmbienceModel* model() const { return m_model; }
    void setModel(AmbienceModel* model);

    bool ownFrames() const { return m_ownFrames; }
    void setOwnFrames(bool own);
    bool moving() const { return m_moving; }
    // One frame: draw what the model says now, and stop asking for frames once it has settled.
    Q_INVOKABLE void advance();

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modelChanged();
    void ownFramesChanged();
    void movingChanged();

private:
    QPointer<AmbienceModel> m_model;
    QTimer m_frames;
    bool m_ownFrames = true;
    bool m_moving = false;

    void wake();
    void setMoving(bool moving);
};

} // namespace qm
