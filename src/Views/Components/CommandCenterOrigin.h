#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qm {

// Where the command-palette button is, in the window's coordinates, so that the palette can unfold out
// of it: the button writes its frame whenever it appears, moves or resizes; the palette reads it and
// unfolds from the top centre of its panel while none is known. Setting the frame it already holds
// notifies nobody. Main thread; one instance for the process (the QML singleton is that instance).
class CommandCenterOrigin : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QRectF frame READ frameOrNull WRITE setFrame NOTIFY frameChanged)
    Q_PROPERTY(bool known READ known NOTIFY frameChanged)

public:
    static CommandCenterOrigin& shared();
    static CommandCenterOrigin* create(QQmlEngine*, QJSEngine*);

    std::optional<QRectF> frame() const { return m_frame; }
    QRectF frameOrNull() const { return m_frame.value_or(QRectF()); }
    bool known() const { return m_frame.has_value(); }
    void setFrame(const QRectF& frame);
    Q_INVOKABLE void clear();

    // The palette's anchor in its own unit coordinates: the button's centre relative to `panel`
    // (the panel's frame in the same coordinates), or its top centre (0.5, 0) while no frame is known.
    Q_INVOKABLE QPointF anchor(const QRectF& panel) const;

Q_SIGNALS:
    void frameChanged();

private:
    explicit CommandCenterOrigin(QObject* parent = nullptr);
    std::optional<QRectF> m_frame;
};

} // namespace qm
