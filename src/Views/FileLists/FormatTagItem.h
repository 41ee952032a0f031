#pragma once

// The glass of a format row's extension tag: a document-shaped badge (three rounded corners, the
// top-right one folded over), filled and edged with gradients from white toward the palette's halo
// and lit tones, brighter when the format could be converted to save space. A cached tile-kit
// drawing; the extension's text is laid over it by the card. Main thread; takes no input.

#include "ElementCanvas.h"

#include <QtQml/qqmlregistration.h>

namespace qm {

class FormatTagItem : public ElementCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool convertible MEMBER m_convertible NOTIFY changed)
    Q_PROPERTY(double fold MEMBER m_fold NOTIFY changed)

public:
    explicit FormatTagItem(QQuickItem* parent = nullptr);

Q_SIGNALS:
    void changed();

protected:
    QString tag() const override { return QStringLiteral("formattag"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;

private:
    bool m_convertible = false;
    double m_fold = 6;
};

} // namespace qm
