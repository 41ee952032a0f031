#include "CardArtPlacement.h"

#include "CardArtItems.h"
#include "Core/CardArt/ArtPlacement.h"

#include <QQmlEngine>

namespace qm {

CardArtPlacement* CardArtPlacement::create(QQmlEngine*, QJSEngine*)
{
    static CardArtPlacement* instance = new CardArtPlacement;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QRectF CardArtPlacement::largestFilesZone(const QString& variant, QSizeF tile)
{
    return ArtPlacement::largestFilesZone(tileVariantFromRaw(variant).value_or(TileVariant::large), tile);
}

QRectF CardArtPlacement::largestFilesPicture(QRectF zone, QSizeF picture)
{
    return ArtPlacement::largestFilesPicture(zone, picture);
}

QSizeF CardArtPlacement::pictureSize(const QString& name)
{
    return CardArtCanvas::pictureSize(name);
}

double CardArtPlacement::peakBeamFrameHeight(double width, double height, double position)
{
    return ArtPlacement::peakBeamFrameHeight(width, height, position);
}

} // namespace qm
