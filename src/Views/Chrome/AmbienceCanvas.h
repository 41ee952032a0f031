#pragma once

#include "AmbienceModel.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Draws the top bar's ambient light as its model says at each frame: five elliptic glows, the
// breathing over them, the soft edge that fades the light out over the last 35 % of its height,
// and the strength over all. Redraws about 30 times a second while something moves or fades, and
// not at all once everything has settled. Main thread (painting on the scene graph's terms);
// without a model, or with an empty ramp, it draws nothing.
class AmbienceCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::AmbienceModel* model READ model WRITE setModel NOTIFY modelChanged)

public:
    explicit AmbienceCanvas(QQuickItem* parent = nullptr);

    AmbienceModel* model() const { return m_model; }
    void setModel(AmbienceModel* model);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modelChanged();

private:
    QPointer<AmbienceModel> m_model;
    QTimer m_frames;

    void wake();
    void frame();
};

} // namespace qm
