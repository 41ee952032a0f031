#pragma once

#include "DragBadge.h"

#include <QObject>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QDrag;

namespace qm {

// A drag source's size and where the pointer last was over it (its own coordinates, origin top-left);
// both zero until first measured. The source's view writes them as they change; nobody observes them,
// the drag reads them when it starts. Main thread.
class DragMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF size MEMBER size)
    Q_PROPERTY(QPointF pointer MEMBER pointer)

public:
    using QObject::QObject;
    QSizeF size;
    QPointF pointer;
};

// Starts the drag of files out of a view: the files' addresses as the drag's data and the drag badge
// as its picture, the pointer over the badge's thumbnail; while the badge floats in a window of its
// own (Views/DragBadgeWindow, shown by the drag session), the drag's picture is a clear dot. The pictured file is the grabbed one, else
// the first; when its record cannot be built (gone, unreadable) the drag carries no picture.
// Main thread; `start` returns when the drop is done (the platform runs its own loop meanwhile).
class DragStarter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor floatingColor MEMBER m_floating)
    Q_PROPERTY(QColor textColor MEMBER m_text)
    Q_PROPERTY(QColor edgeColor MEMBER m_edge)
    Q_PROPERTY(QVariantList accentColors READ accentColors WRITE setAccentColors)
    Q_PROPERTY(QColor onAccentColor MEMBER m_onAccent)

public:
    using QObject::QObject;

    // The badge of a drag of `paths` with `grabbed` pictured; a null image when nothing can be shown.
    QVariantList accentColors() const;
    void setAccentColors(const QVariantList& colours);

    QImage badge(const QStringList& paths, const QString& grabbed, qreal scale) const;
    Q_INVOKABLE QImage badgeImage(const QStringList& paths, const QString& grabbed) const
    {
        return badge(paths, grabbed, 2);
    }

    // Runs the drag from `source`; returns the drop action taken (Qt::DropAction), 0 when none.
    Q_INVOKABLE int start(QQuickItem* source, const QStringList& paths, const QString& grabbed);

    // What runs a prepared drag (its data and picture set) and answers the drop action; by default
    // the platform's QDrag::exec. Tests put a runner here that looks at the drag instead.
    using Runner = std::function<Qt::DropAction(QDrag&)>;
    static void setRunner(Runner runner);

Q_SIGNALS:
    // The drag session knows the drag and the platform is about to run it (the folder view's rows
    // bring up the shelf's landing strip here).
    void started();

private:
    DragBadge::Colours colours() const;

    QColor m_floating = DragBadge::Colours{}.floating;
    QColor m_text = DragBadge::Colours{}.text;
    QColor m_edge = DragBadge::Colours{}.edge;
    QList<QColor> m_accent = DragBadge::Colours{}.accent;
    QColor m_onAccent = DragBadge::Colours{}.onAccent;
};

} // namespace qm
