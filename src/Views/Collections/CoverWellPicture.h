#pragma once

// Draws the collection editor's cover picture filling its item (cropped, aspect kept) inside a
// rounded rectangle of `radius`, at the screen's pixel density. Main thread; draws nothing without a picture.

#include <QImage>
#include "Theme/PaintedImageItem.h"
#include <QtQml/qqmlregistration.h>

namespace qm {

class CollectionEditorModel;

class CoverWellPicture : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::CollectionEditorModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit CoverWellPicture(QQuickItem* parent = nullptr);

    CollectionEditorModel* model() const { return m_model; }
    void setModel(CollectionEditorModel* model);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modelChanged();
    void radiusChanged();

private:
    CollectionEditorModel* m_model = nullptr;
    qreal m_radius = 0;
    QMetaObject::Connection m_changed;
};

} // namespace qm
