#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The accents as the accent picker shows them, in declaration order and split into the two groups:
// those with a gradient ramp and the flat ones. Each entry is a map {name (the stored raw value),
// label (the localised display name), color (the flat colour), stops (the swatch's colours, top-leading
// to bottom-trailing; one for a flat accent), gradient}. The QML singleton `AccentSwatches`; the lists
// are built once. Main thread.
class AccentSwatches : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList gradients READ gradients CONSTANT)
    Q_PROPERTY(QVariantList flat READ flat CONSTANT)

public:
    using QObject::QObject;

    QVariantList gradients() const;
    QVariantList flat() const;
};

} // namespace qm
