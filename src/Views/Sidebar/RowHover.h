#pragma once

// The one hovered row of the whole program. A row that takes the hover hands over a release
// callback; when another row takes it, the previous row's release runs at once, whether or not
// that row has seen the pointer leave. A late exit of a row that already lost the hover changes
// nothing. The drag session clears it when a drag begins or ends.
//
// QML rows call enter(id) / exit(id) and drop their hover look when `released(id)` names them.
// Main thread only; it reports no errors.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace qm {

class RowHover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString hoveredId READ hoveredId NOTIFY hoveredIdChanged)

public:
    // No default constructor: Qt 6.4 makes a singleton of its own from one (ahead of create()), and the
    // QML rows would then keep a keeper apart from the one the folder rows and the drag session use.
    explicit RowHover(QObject* parent) : QObject(parent) {}

    static RowHover& shared();
    static RowHover* create(QQmlEngine*, QJSEngine*);

    void enter(const QString& id, std::function<void()> release);
    Q_INVOKABLE void enter(const QString& id);
    Q_INVOKABLE void exit(const QString& id);
    Q_INVOKABLE void clear();

    QString hoveredId() const { return m_id.value_or(QString()); }
    bool isHovered() const { return m_id.has_value(); }

Q_SIGNALS:
    void released(const QString& id);
    void hoveredIdChanged();

private:
    void store(std::optional<QString> id, std::function<void()> release);

    std::optional<QString> m_id;
    std::function<void()> m_release;   // empty whenever m_id is empty
};

} // namespace qm
