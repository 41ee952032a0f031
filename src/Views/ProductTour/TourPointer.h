#pragma once

// The small triangle on the tour card's edge that points at the spotlight: filled, with a one-point
// outline, its apex on the named side (`edge`: "top", "bottom", "leading", "trailing"). Painted, so
// it draws under the software renderer. GUI thread; nothing fails (an unknown edge draws nothing).

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

class TourPointer : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString edge MEMBER m_edge WRITE setEdge NOTIFY lookChanged)
    Q_PROPERTY(QColor fill MEMBER m_fill WRITE setFill NOTIFY lookChanged)
    Q_PROPERTY(QColor stroke MEMBER m_stroke WRITE setStroke NOTIFY lookChanged)

public:
    explicit TourPointer(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setEdge(const QString& edge);
    void setFill(const QColor& c);
    void setStroke(const QColor& c);

Q_SIGNALS:
    void lookChanged();

private:
    QString m_edge = QStringLiteral("top");
    QColor m_fill;
    QColor m_stroke;
};

} // namespace qm
