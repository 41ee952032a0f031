#pragma once

// The duplicates card's picture when no scan runs: the vector fan of fifteen pages that stands in when
// the program has no "duplicates-art" bitmap (`DuplicateFanItem`, "duplicatepair"), and the glowing
// page-edge line art over the bitmap (`PageEdgesItem`, "pageedges"). Both are cached tile-kit
// drawings keyed by their inputs. Main thread; missing line art simply draws nothing.

#include "Views/CardArt/CardArtItems.h"

#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DuplicateFanItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF zone MEMBER m_zone NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
public:
    using CardArtCanvas::CardArtCanvas;
protected:
    QString tag() const override { return QStringLiteral("duplicatepair"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;
private:
    QRectF m_zone;
    double m_strength = 1;
};

class PageEdgesItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF rect MEMBER m_rect NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool available READ available CONSTANT)
public:
    using CardArtCanvas::CardArtCanvas;
    bool available() const;
protected:
    QString tag() const override { return QStringLiteral("pageedges"); }
    QList<double> values() const override;
    void draw(QPainter& p, const QSizeF& size) const override;
private:
    QRectF m_rect;
    double m_strength = 1;
};

} // namespace qm
