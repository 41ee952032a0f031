#pragma once

#include <QColor>
#include "Theme/PaintedImageItem.h"
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The layer behind the whole main window: the palette's dark top-to-bottom gradient with a faint
// white glow rising from just below the bottom edge (or plain black under system glass), and, when
// the ambient-light dial is above neutral, the accent's colour field (200 x 112, stretched) added
// over it with a plus-lighter blend, dimmed by 0.075 times the dial's offset. All of it is smooth,
// so its picture is painted at half the window's pixels each way and scaled up on screen (a quarter
// of the memory of a full-window picture). The QML `Backdrop` binds its inputs to the theme; GUI
// thread.
class BackdropCanvas : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList ambience READ ambience WRITE setAmbience NOTIFY inputsChanged)
    Q_PROPERTY(int ambientStep READ ambientStep WRITE setAmbientStep NOTIFY inputsChanged)
    Q_PROPERTY(bool glass READ glass WRITE setGlass NOTIFY inputsChanged)
public:
    explicit BackdropCanvas(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QVariantList ambience() const { return m_ambience; }
    void setAmbience(const QVariantList& v);
    int ambientStep() const { return m_ambientStep; }
    void setAmbientStep(int v);
    bool glass() const { return m_glass; }
    void setGlass(bool v);

    // The dim of the ambient field at a step, or a negative value when no field is drawn.
    static double fieldDim(int ambientStep);

Q_SIGNALS:
    void inputsChanged();

protected:
    double resolution() const override { return 0.5; }

private:
    QVariantList m_ambience;
    int m_ambientStep = 10;
    bool m_glass = false;
};

} // namespace qm
