#pragma once

// The tile kit's rules for QML: the adaptive frame's layout by variant (inset, layout, heading, spacing,
// subtitle, trailing view, mini or main), the caption's overflow and bubble, the atmosphere's sheen,
// the ghost rows, the inner panel, the ornaments and the provenance tag's face. Thin calls into
// src/Core/Tiles; a variant name that is not one of the five reads as "large". Main thread.

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace qm {

class TileRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Grows whenever the light palette may have changed; pass it to tone() so a binding follows.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    int revision() const { return m_revision; }
    // A tone of the light palette ("halo", "lit", "atmosphere", ...) at `alpha`, as the palette paints
    // it (opaque over the plate on a solid palette); transparent for an unknown name.
    Q_INVOKABLE static QColor tone(const QString& name, double alpha, int revision = 0);

    static TileRules* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE static double inset(const QString& variant);
    Q_INVOKABLE static double sideWidth(double tileWidth, double inset);
    Q_INVOKABLE static QString layout(const QString& variant, bool hasSide); // "small", "column", "side"
    Q_INVOKABLE static double headingSize(const QString& variant);
    Q_INVOKABLE static double spacing(const QString& variant);
    Q_INVOKABLE static bool showsSubtitle(const QString& variant);
    Q_INVOKABLE static bool showsTrailing(const QString& variant, double tileWidth);
    Q_INVOKABLE static bool mainShowsMini(double mainHeight);

    // The headline figure's and its caption's type sizes, and the scale a line takes to fit.
    Q_INVOKABLE static double figureSize(const QString& variant);
    Q_INVOKABLE static double figureCaptionSize(const QString& variant);
    Q_INVOKABLE static double fitScale(double natural, double available);
    // {fill, edge}: the opacities of a title pill's capsule with or without a tint.
    Q_INVOKABLE static QVariantMap pillCapsule(bool tinted);

    Q_INVOKABLE static bool captionOverflows(bool expands, double natural, double given);
    Q_INVOKABLE static double bubbleTextWidth(double natural);
    Q_INVOKABLE static int hoverDelay();

    // {number, firstBar, secondBar} per row.
    Q_INVOKABLE static QVariantList ghostRows(int count);
    Q_INVOKABLE static double ghostOpacity(double strength);
    Q_INVOKABLE static QString panelTitle(const QString& title);
    Q_INVOKABLE static double footBandHeight(double height);

    // {symbol, wording, tooltip}; an unknown confidence gives an empty map.
    Q_INVOKABLE static QVariantMap provenance(const QString& confidence, const QString& note, bool compact);

Q_SIGNALS:
    void revisionChanged();

private:
    TileRules();
    int m_revision = 0;
};

} // namespace qm
