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
// scaled up, per frame (the tiles' glows and the probes, discs fading evenly to clear, are added
// into it by hand: the painter set up a gradient brush and its table for each). Soft
// gradients lose nothing at that scale, and the canvas is touched once by them instead of once per
// glow (at 1200 x 700 @2 a glow costs a sixteenth of the pixels). Only the glows, the band's line,
// the motes and the bursts are drawn afresh.

#include "Core/Duplicates/DuplicateTypes.h"
#include "Core/Tiles/DashboardLight.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <vector>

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
    static constexpr int partCount = 4;
    // The still pictures of one page, in device pixels, `margin` points wider on every side than the
    // page. Each part is white at full strength, so a part's pixel is one byte, its coverage (every
    // channel of the white pixel): a plane of a byte a pixel per part. Per part and row, where it is
    // not clear: at most two runs of columns, [first, last] each,
    // so a frame passes over the hollow of the edge and the clear rows of the text lines. A run with
    // first > last is none (both first 65,535 and last 0).
    struct Sheet {
        QSize pixels;
        int stride = 0; // bytes a row: eight clear ones past the last column, read by a pass over it
        std::vector<quint8> coverage; // partCount planes, one after the other
        std::vector<std::array<quint16, 4>> runs; // partCount x rows
        const quint8* row(Part part, int y) const
        {
            return coverage.data() + (qsizetype(int(part)) * pixels.height() + y) * stride;
        }
        const std::array<quint16, 4>& runsOf(Part part, int y) const { return runs[qsizetype(int(part)) * pixels.height() + y]; }
    };
    // Forgets every picture unless they were drawn for this canvas and palette.
    void prepare(QSizeF size, qreal ratio, const DashboardLight& light);
    // The pictures of the page `tileSize` large, made on first use: a frame lays them in any tone
    // (the pixels of a part drawn in a colour are its white pixels times that colour). The reference
    // holds until the next call.
    const Sheet& sheet(int tile, QSizeF tileSize);
    static constexpr double margin = 2;
    // A cleared picture `pixels` large to gather one page's pictures in, reused by the next page.
    QImage& scratch(QSize pixels);
    // A turned page as last laid: its picture in device pixels (the painter's laying of the gathered
    // page onto clear pixels) at `at`, for the device transform, place and tints it was laid with. A
    // page at rest again lays its picture by hand instead of gathering and turning it again.
    struct Turned {
        QTransform device;
        QRectF target;
        std::array<double, 40> tints{}; // every laid part's number and channels (eight at most)
        int tintCount = 0;
        QPoint at;
        QImage picture;
    };
    Turned& turned(int tile) { return m_turned[tile]; }
    qsizetype count() const { return m_sheets.size(); }
    // The soft layer of a canvas `size` points large, cleared, with a painter on it in points
    // (additive, antialiased); `laySoft` ends that painter and adds the layer onto `p`'s canvas.
    QPainter& beginSoft(QSizeF size);
    void laySoft(QPainter& p, QSizeF size);
    // Adds a disc drawn with `soft`, `colour` at `centre` fading evenly to nothing at `radius`
    // (points), straight into the soft layer, when `soft` is its painter and draws it unturned and
    // evenly scaled; else adds nothing and says so.
    bool addSoftDisc(const QPainter& soft, QPointF centre, double radius, const QColor& colour);
    static constexpr double softScale = 0.5; // layer pixels a point

private:
    QSizeF m_size;
    qreal m_ratio = 0;
    DashboardLight m_light;
    QHash<int, Sheet> m_sheets;
    QHash<int, Turned> m_turned;
    QImage m_soft;
    QImage m_scratch;
    QPainter m_softPainter;
};

// Adds to `layer` (RGBA64, premultiplied) a disc of `colour` at `centre` fading evenly to nothing at
// `radius` (its pixels), as filling it with a radial gradient of those two stops in additive light
// gives: the painter's 1,024 steps from centre to rim, each pixel taken at its middle.
void addDisc(QImage& layer, QPointF centre, double radius, const QColor& colour);

// `pages` null: every page drawn afresh (also on a solid palette, whose tones are not linear).
void draw(QPainter& p, QSizeF size, const ScanFieldFrame& frame, const DashboardLight& light, Pages* pages = nullptr);

} // namespace ScanFieldPainter

} // namespace qm
