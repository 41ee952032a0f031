#pragma once

// One frame of the duplicate scan picture, drawn with QPainter in additive light: the scan band, the
// threads of candidate groups, the page tiles, the sampling probes, the compare beams and the bursts
// of confirmed groups, the dust motes and the birth ripple, each following the scan's stage. A pure
// function of the frame (moment, stage, fraction, confirmation clock) and the palette; the layout
// comes from the cache in ScanFieldLayout. Whatever thread renders the canvas; nothing fails (a canvas
// of 20 points or less stays empty).
//
// A live field passes its `Pages`: the still pictures of every page tile (fill, edge, text lines) in
// white at full strength, drawn once per canvas size, pixel ratio and palette and laid on each frame
// in the frame's tones and strengths (additive light is linear in strength, so the sum is the same
// picture; a tile's pictures are added by hand in one pass, or gathered and laid scaled or turned by
// the painter once); and a
// soft layer at half a pixel a point where the soft light (the tiles' glows, the band's haze, the
// threads' wide light, the probes, the beams' and bursts' glows) gathers, laid on the canvas once,
// scaled up, per frame. Soft
// gradients lose nothing at that scale, and the canvas is touched once by them instead of once per
// glow (at 1200 x 700 @2 a glow costs a sixteenth of the pixels). Only the glows, the band's line,
// the motes and the bursts are drawn afresh.

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Tiles/DashboardLight.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSizeF>

namespace qm {

namespace ScanField { class Confirmations; }

struct ScanFieldFrame {
    double age = 6;
    double stageAge = 6;
    DuplicateProgress::Stage stage = DuplicateProgress::Stage::sizing;
    double fraction = 0;
    ScanField::Confirmations* confirmations = nullptr; // live fields only
};

namespace ScanFieldPainter {

// The page pictures and the soft layer of one canvas. Not shared between threads; owned by the one
// who draws frames.
class Pages {
public:
    enum class Part : quint8 { fillFrom, fillTo, edge, lines };
    // Forgets every picture unless they were drawn for this canvas and palette.
    void prepare(QSizeF size, qreal ratio, const DashboardLight& light);
    // The picture of `part` of the page `tileSize` large in white at full strength, `margin` points
    // wider on every side than the page: a frame lays it in any tone (the pixels of a part drawn in
    // a colour are its white pixels times that colour).
    const QImage& picture(int tile, Part part, QSizeF tileSize);
    static constexpr double margin = 2;
    // A cleared picture `pixels` large to gather one page's pictures in, reused by the next page.
    QImage& scratch(QSize pixels);
    qsizetype count() const { return m_pictures.size(); }
    // The soft layer of a canvas `size` points large, cleared, with a painter on it in points
    // (additive, antialiased); `laySoft` ends that painter and adds the layer onto `p`'s canvas.
    QPainter& beginSoft(QSizeF size);
    void laySoft(QPainter& p, QSizeF size);
    static constexpr double softScale = 0.5; // layer pixels a point

private:
    QSizeF m_size;
    qreal m_ratio = 0;
    DashboardLight m_light;
    QHash<quint64, QImage> m_pictures;
    QImage m_soft;
    QImage m_scratch;
    QPainter m_softPainter;
};

// `pages` null: every page drawn afresh (also on a solid palette, whose tones are not linear).
void draw(QPainter& p, QSizeF size, const ScanFieldFrame& frame, const DashboardLight& light, Pages* pages = nullptr);

} // namespace ScanFieldPainter

} // namespace qm
