/*
 * Static wrappers that let QML ask for ArtPlacement's layout rules by plain values: a variant name
 * is parsed into a TileVariant, falling back to large, and an optional result is flattened to a
 * number.
 */
#include "CardArtPlacement.h"

#include "CardArtItems.h"
#include "Core/CardArt/ArtPlacement.h"

#include <QQmlEngine>

namespace qm {

CardArtPlacement* CardArtPlacement::create(QQmlEngine*, QJSEngine*)
{
    // Built on the first call and never deleted here. CppOwnership keeps the QML engine from
    // destroying it, so a later engine can be handed the same pointer.
    static CardArtPlacement* instance = new CardArtPlacement;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString CardArtPlacement::largestFilesArt()
{
    return QString::fromLatin1(ArtPlacement::largestFilesArt);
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

double CardArtPlacement::largestFilesCaptionReach(const QString& variant, QSizeF tile, double sentenceWidth)
{
    // The picture's size is looked up here, so QML passes just the tile and the sentence; an empty
    // optional becomes -1.
    return ArtPlacement::largestFilesCaptionReach(tileVariantFromRaw(variant).value_or(TileVariant::large), tile,
                                                  pictureSize(largestFilesArt()), sentenceWidth)
        .value_or(-1);
}

double CardArtPlacement::peakBeamFrameHeight(double width, double height, double position)
{
    return ArtPlacement::peakBeamFrameHeight(width, height, position);
}

} // namespace qm

#include "moc_CardArtPlacement.cpp"
