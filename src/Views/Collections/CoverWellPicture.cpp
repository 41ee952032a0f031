/*
 * Paints the editor model's preview as a cropped fill of the item. The model stays the owner of
 * the picture: its previewChanged signal asks for a repaint, and paint() reads the image from it
 * each time, so this class keeps no copy.
 */
#include "CoverWellPicture.h"

#include "CollectionEditorModel.h"

#include <QPainter>
#include <QPainterPath>

namespace qm {

CoverWellPicture::CoverWellPicture(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
}

void CoverWellPicture::setModel(CollectionEditorModel* model)
{
    if (model == m_model)
        return;
    disconnect(m_changed);
    m_model = model;
    if (m_model)
        m_changed = connect(m_model, &CollectionEditorModel::previewChanged, this, [this] { update(); });
    update();
    Q_EMIT modelChanged();
}

void CoverWellPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    update();
    Q_EMIT radiusChanged();
}

void CoverWellPicture::paint(QPainter* painter)
{
    if (!m_model || !m_model->hasPreview())
        return;
    const QImage& picture = m_model->preview();
    const QSizeF box = size();
    // Expanding covers the whole box: a 400 x 200 picture in a 100 x 100 box becomes 200 x 100,
    // and the target starts at x = -50, so 50 units are cut off on each side.
    const QSizeF filled = QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - filled.width()) / 2, (box.height() - filled.height()) / 2,
                        filled.width(), filled.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), box), m_radius, m_radius);
    painter->setClipPath(clip);
    painter->drawImage(target, picture);
}

} // namespace qm

#include "moc_CoverWellPicture.cpp"
