#pragma once

// The heart and band rules for the views (QML singleton `RowLookRules`): heart(favorite, rowHovering,
// heartHovering) gives {opacity, filledOpacity, outlineOpacity, filledScale, tint, help} with tint
// one of "accentInk", "textSecond", "textTertiary"; band(selected, hovering, dropTargeted,
// increasedContrast) gives {fill ("clear", "band", "hover"), fillOpacity, stroke ("clear", "band",
// "accentInk"), strokeOpacity, lineWidth, radius}. Called only when a row's state changes.

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class RowLookRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap heart(bool favorite, bool rowHovering, bool heartHovering) const;
    Q_INVOKABLE QVariantMap band(bool selected, bool hovering, bool dropTargeted, bool increasedContrast) const;
};

} // namespace qm
