#include "StageScrub.h"
#include "Theme/SoftwareDrawing.h"

#include <QMatrix4x4>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtMath>

#include <cmath>

namespace qm {

// The slide and the tilt, as one transform of the element (its scale is the item's own).
//
// Through a graphics API the tilt is a turn about the element's horizontal axis seen in perspective.
// Qt Quick's software renderer draws a picture under a perspective transform through a filtered
// fill that divides at every pixel, some ten times the work of a plain copy, and while the stage
// moves every element is tilted: there the tilt is drawn as its flat part, the element's height
// squashed by the turn's cosine about its centre (what the turn shows at the centre; the edges'
// slant of a percent or less is left out), drawn through the renderer's plain scaling.
class StageScrubTransform : public QQuickTransform {
public:
    explicit StageScrubTransform(QObject* parent)
        : QQuickTransform(parent)
    {
    }
    void set(QQuickItem* item, double dx, double dy, double tilt)
    {
        m_item = item;
        const bool flat = drawnFlat(item);
        if (dx == m_dx && dy == m_dy && tilt == m_tilt && flat == m_flat)
            return;
        m_dx = dx;
        m_dy = dy;
        m_tilt = tilt;
        m_flat = flat;
        update();
    }
    void applyTo(QMatrix4x4* matrix) const override
    {
        if (m_tilt != 0 && m_item) {
            const QPointF c(m_item->width() / 2, m_item->height() / 2);
            matrix->translate(float(c.x()), float(c.y()));
            if (!m_flat) {
                matrix->projectedRotate(float(m_tilt), 1, 0, 0);
            } else {
                matrix->scale(1, float(std::cos(qDegreesToRadians(m_tilt))));
            }
            matrix->translate(float(-c.x()), float(-c.y()));
        }
        matrix->translate(float(m_dx), float(m_dy));
    }

private:
    // Whether the element's window draws on the processor (the software renderer).
    static bool drawnFlat(const QQuickItem* item)
    {
        // Before the element is in a window, the renderer the program chose for its windows.
        if (const QQuickWindow* window = item ? item->window() : nullptr)
            return drawsInSoftware(window);
        return QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
    }

    QPointer<QQuickItem> m_item;
    double m_dx = 0, m_dy = 0, m_tilt = 0;
    bool m_flat = false;
};

StageScrub::StageScrub(QObject* parent)
    : StageLook(parent)
{
    connect(this, &StageLook::lookChanged, this, &StageScrub::apply);
}

StageScrub::~StageScrub() = default;

void StageScrub::componentComplete()
{
    StageLook::componentComplete();
    m_item = qobject_cast<QQuickItem*>(parent());
    // An element that hands what is declared in it to an inner slot (the glass panel) names itself
    // there as the one an entrance moves.
    if (m_item)
        if (auto* element = m_item->property("scrubbedElement").value<QQuickItem*>())
            m_item = element;
    if (!m_item)
        return;
    m_transform = new StageScrubTransform(this);
    m_transform->appendToItem(m_item);
    apply();
}

void StageScrub::apply()
{
    if (!m_item || !m_transform)
        return;
    m_item->setScale(scale());
    m_item->setOpacity(opacity());
    m_item->setEnabled(interactive());
    m_transform->set(m_item, dx(), dy(), tilt());
}

} // namespace qm

#include "moc_StageScrub.cpp"
