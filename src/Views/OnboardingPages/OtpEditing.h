#pragma once

// The code field's editing rules (`OtpEditor`) for its QML boxes, as the singleton `OtpEditing`:
// each call takes the owner's code and gives back the new code and the box to focus. Stateless;
// GUI thread (any thread would do).

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OtpEditing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QStringList entries(const QString& code, int length) const;
    // {code, focus}
    Q_INVOKABLE QVariantMap type(const QString& code, int length, int box, const QString& typed) const;
    // {code, focus}, or an empty map when the box's own text edit takes the key.
    Q_INVOKABLE QVariantMap backspace(const QString& code, int length, int box) const;
    Q_INVOKABLE int focusFor(const QString& code, int length, int box) const;
};

} // namespace qm
