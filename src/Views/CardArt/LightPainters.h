#pragma once

// The light drawings of the cards, each a static painting over a canvas of `size`: the age glow and
// age beams, one beam, the corner grid, the top band, the corner glow and the crescent, the day
// timeline, the horizon, the disc and the orb with its chain. Each checks its minimum size and draws
// nothing below it; strengths are clamped here (NaN counts as 0). Main thread, inside a canvas's
// drawing; nothing fails.

#include "Core/Tiles/DashboardLight.h"

#include <QList>
#include <QPainter>
#include <QPair>

#include <optional>

namespace qm::LightPainters {

void ageGlow(QPainter& p, QSizeF size, double fresh, double strength, bool bright, const ElementStyle& style);
void ageBeams(QPainter& p, QSizeF size, const QList<double>& bytes, const ElementStyle& style);
void beam(QPainter& p, QSizeF size, double x, double height, double width, const QString& label, double strength,
          const ElementStyle& style);
void cornerGrid(QPainter& p, QSizeF size, double reach, double strength, const ElementStyle& style);
void topBand(QPainter& p, QSizeF size, double strength, double height, const ElementStyle& style);
void cornerGlow(QPainter& p, QSizeF size, QPointF corner, double strength, double reach, bool edge, bool facets,
                double cornerRadius, const ElementStyle& style);
void crescent(QPainter& p, QPointF centre, double diameter, double litShare, bool trailing, double strength,
              const ElementStyle& style);
void dayTimeline(QPainter& p, QSizeF size, const QList<QPair<qint64, qint64>>& days, int window, double strength,
                 const ElementStyle& style);
void horizon(QPainter& p, QSizeF size, double crown, double radiusFactor, double rimStrength, double glowHeight,
             std::optional<double> cometX, bool ground, double strength, const ElementStyle& style);
void disc(QPainter& p, QSizeF canvas, QPointF centre, double diameter, double tilt, double litShare, const QString& label,
          double sinking, double strength, const ElementStyle& style);
void orb(QPainter& p, QPointF centre, double diameter, QPointF highlight, const QString& label, double strength,
         const ElementStyle& style);
void orbChain(QPainter& p, QSizeF size, int count, double diameter, double pitch, double strength, const ElementStyle& style);

} // namespace qm::LightPainters
