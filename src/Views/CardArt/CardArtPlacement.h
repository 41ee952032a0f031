#pragma once

// Where the cards' drawings stand, for QML: a card picture's size, the largest-files picture's zone
// and rectangle (and the caption bound it sets) and the activity card's peak beam frame (the rules are ArtPlacement's). Stateless;
// main thread (pictures are decoded there). Odd sizes give empty rectangles.

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qm {

class CardArtPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString largestFilesArt READ largestFilesArt CONSTANT)

public:
    static QString largestFilesArt();
    static CardArtPlacement* create(QQmlEngine*, QJSEngine*);
    // `variant` is a tile variant's name ("small", ... "tall"; anything else reads as large).
    Q_INVOKABLE static QRectF largestFilesZone(const QString& variant, QSizeF tile);
    // `picture`: the decoded picture's size, or an empty size when it is missing.
    Q_INVOKABLE static QRectF largestFilesPicture(QRectF zone, QSizeF picture);
    // The size of the card picture `name` (decoded once per process); empty when it is missing.
    Q_INVOKABLE static QSizeF pictureSize(const QString& name);
    // The largest file's caption's widest (-1: unbounded, the wide variant); `sentenceWidth` is the
    // concentration sentence's measured width (0 before it is measured).
    Q_INVOKABLE static double largestFilesCaptionReach(const QString& variant, QSizeF tile, double sentenceWidth);
    Q_INVOKABLE static double peakBeamFrameHeight(double width, double height, double position);
};

} // namespace qm
