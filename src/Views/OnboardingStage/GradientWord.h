#pragma once

#include "Theme/PaintedImageItem.h"

#include <QColor>
#include <QFont>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// One word of a first-run heading, painted with its gradient: an accented word leading to trailing
// through the stage ramp's entries 6, 4 and 3 (`ramp`, seven colours; a shorter list gives the
// violet ramp), a plain one top to bottom through white, (238, 233, 250) and (141, 135, 168). The
// system font at `pixelSize` and `weight`, tracked by -0.034 x size; the item's implicit size is the
// word's ideal size. Painted as text filled with a gradient brush: under the software renderer a
// shader or an effect over a Text would draw nothing. GUI thread; never fails.
class GradientWord : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text WRITE setText NOTIFY wordChanged)
    Q_PROPERTY(double pixelSize MEMBER m_pixelSize WRITE setPixelSize NOTIFY wordChanged)
    Q_PROPERTY(int weight MEMBER m_weight WRITE setWeight NOTIFY wordChanged)
    Q_PROPERTY(bool accent MEMBER m_accent WRITE setAccent NOTIFY wordChanged)
    Q_PROPERTY(QVariantList ramp MEMBER m_ramp WRITE setRamp NOTIFY wordChanged)
public:
    explicit GradientWord(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setText(const QString& v);
    void setPixelSize(double v);
    void setWeight(int v);
    void setAccent(bool v);
    void setRamp(const QVariantList& v);

    QFont font() const;

Q_SIGNALS:
    void wordChanged();

protected:
    bool paintsOnPool() const override { return true; }

private:
    template <typename T> void assign(T& field, const T& value);
    void measure();
    QString m_text;
    double m_pixelSize = 40;
    int m_weight = QFont::DemiBold;
    bool m_accent = false;
    QVariantList m_ramp;
};

} // namespace qm
