#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

// A count beside its noun for the QML side, as the singleton `Counts`: `Counts.text(n, qsTr("%n
// file"), qsTr("%n files"))` picks the form for the count and writes it in the locale's digits, the
// same rule as `countText` in C++ (no English translation ships, so `qsTr`'s own "%n" form would read
// "1 files"). Pure; main thread, as every QML call.
class Counts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString text(double count, const QString& one, const QString& many) const;
};

} // namespace qm
