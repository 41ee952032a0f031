#pragma once

// The five layouts a card can take, from the size of the tile the grid gives it: short tiles are
// small or wide, very wide ones wide, high ones tall or large, the rest medium. Pure, any thread;
// a tile with no size (outside any grid) reads as large.

#include <QSizeF>
#include <QString>

#include <optional>

namespace qm {

enum class TileVariant { small, medium, large, wide, tall };

QString rawValue(TileVariant variant);
std::optional<TileVariant> tileVariantFromRaw(const QString& raw);
TileVariant resolveTileVariant(QSizeF size);

} // namespace qm
