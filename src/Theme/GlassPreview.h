#pragma once

#include "Core/Appearance/GlassCanvas.h"
#include "Core/Appearance/GlassShadow.h"

#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

namespace qm {

// A piece of drawn glass as a picture: the role's tint over whatever lies behind, finished by the
// glass canvas with the role's recipe (at the given dial steps and contrast), the default black
// backdrop, the resting lift and the key light's incidence for where the item sits in its window.
// The appearance settings show one; this platform has no system glass, so this is the only place
// the finish is seen. When the key light's incidence changes by more than 4 degrees or 0.06 of
// strength the highlights glide to it (the settle spring, as a 0.36 s ease), unless `animate` is
// off; smaller changes snap. The item is `GlassCanvas::margin` larger than the surface on every side (the
// lit rim lies just outside the edge). GUI thread.
class GlassPreview : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString role READ role WRITE setRole NOTIFY inputsChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY inputsChanged)
    Q_PROPERTY(int glassStep READ glassStep WRITE setGlassStep NOTIFY inputsChanged)
    Q_PROPERTY(int ambientStep READ ambientStep WRITE setAmbientStep NOTIFY inputsChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY inputsChanged)
    Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY inputsChanged)
    Q_PROPERTY(double margin READ margin CONSTANT)
public:
    explicit GlassPreview(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QString role() const { return m_role; }
    void setRole(const QString& v);
    double radius() const { return m_radius; }
    void setRadius(double v);
    int glassStep() const { return m_glassStep; }
    void setGlassStep(int v);
    int ambientStep() const { return m_ambientStep; }
    void setAmbientStep(int v);
    bool increasedContrast() const { return m_increased; }
    void setIncreasedContrast(bool v);
    bool animate() const { return m_animate; }
    void setAnimate(bool v);
    double margin() const { return GlassCanvas::margin; }
    // The incidence drawn now (it glides toward a new one when the item moves far enough).
    GlassIncidence shownIncidence() const { return m_shown; }

    // "card", "chartCard", "pane", "bar", "canvas", "control", "floating", "prominent".
    static GlassRole roleNamed(const QString& name);

Q_SIGNALS:
    void inputsChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void follow();

    QString m_role = QStringLiteral("card");
    double m_radius = 16;
    int m_glassStep = 10;
    int m_ambientStep = 10;
    bool m_increased = false;
    bool m_animate = true;
    bool m_hasShown = false;
    GlassIncidence m_shown;
    QVariantAnimation* m_glide = nullptr;
    GlassCanvas m_canvas;
};

} // namespace qm
