#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Small colour conversions the components share, callable from QML as the singleton `ColorMath`.
// Pure functions, any thread.
class ColorMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A colour's 0xRRGGBB value: each sRGB channel cut to 0...1 (a negative or undefined one is 0),
    // times 255, rounded half away from zero; opacity ignored; a colour that is not one is black.
    static quint32 categoryHex(const QColor& colour);
    Q_INVOKABLE quint32 hexOf(const QColor& colour) const { return categoryHex(colour); }
    // The opaque colour of a 0xRRGGBB value.
    Q_INVOKABLE QColor colorOf(quint32 rgb) const { return QColor::fromRgb(rgb | 0xFF000000u); }
};

} // namespace qm
