#pragma once

#include "Core/Window/Presenter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class WindowContextAttached;

// What the main window hands down to the views in its content: the interaction lock (its presenter's
// answer: `isModal()` for the lock, `blocksContent()` for the first-run layer and the tour, which
// refuse all input), the glass suppression flag, and the registry of items that the product tour
// points at. One per window, made by the root view; main thread.
//
// A view reads it through attached properties: `WindowContext.interactionLocked`,
// `WindowContext.glassSuppressed` (false outside the content item the context was given, as for
// the command palette, the onboarding and the tour overlay), and marks itself for the tour with
// `WindowContext.tourAnchor: "favorites"`. The context of an item is the one whose `content` is
// the item or one of its ancestors, looked up again when the item changes parent or window.
class WindowContext : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(WindowContextAttached)
    // The item whose subtree the lock and the flags cover.
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
    // The item the tour anchors' frames are given in (the window's root item).
    Q_PROPERTY(QQuickItem* frameItem READ frameItem WRITE setFrameItem NOTIFY contentChanged)
    // The window's presenter (a Presenter): the lock is its answer. None: nothing locks.
    Q_PROPERTY(QObject* presenter READ presenterObject WRITE setPresenterObject NOTIFY presenterChanged)
    Q_PROPERTY(bool glassSuppressed READ glassSuppressed WRITE setGlassSuppressed NOTIFY glassSuppressedChanged)
    // The content refuses all input: the first run is not completed or the tour runs.
    Q_PROPERTY(bool appBlocked READ appBlocked NOTIFY lockChanged)
    Q_PROPERTY(bool interactionLocked READ interactionLocked NOTIFY lockChanged)
    Q_PROPERTY(QStringList anchorIds READ anchorIds NOTIFY anchorsChanged)
public:
    explicit WindowContext(QObject* parent = nullptr);
    ~WindowContext() override;

    static WindowContextAttached* qmlAttachedProperties(QObject* object);
    // The context whose content holds `item`, or none.
    static WindowContext* of(const QQuickItem* item);

    QQuickItem* content() const { return m_content; }
    void setContent(QQuickItem* item);
    QQuickItem* frameItem() const { return m_frameItem; }
    void setFrameItem(QQuickItem* item);
    QObject* presenterObject() const { return m_presenter.data(); }
    void setPresenterObject(QObject* presenter);
    bool glassSuppressed() const { return m_glassSuppressed; }
    void setGlassSuppressed(bool on);

    bool appBlocked() const { return m_blocked; }
    bool interactionLocked() const { return m_locked; }

    // --- tour anchors
    void setAnchor(const QString& id, QQuickItem* item);
    void removeAnchor(const QString& id, QQuickItem* item);
    QStringList anchorIds() const;
    Q_INVOKABLE QQuickItem* anchorItem(const QString& id) const;
    // The anchors shown: an item marked but hidden (itself or through a parent) is left out.
    // The anchor's frame in `frameItem`'s coordinates (mapToItem), or an empty rectangle when no
    // shown item is marked with that id.
    Q_INVOKABLE QRectF anchorFrame(const QString& id) const;

Q_SIGNALS:
    void contentChanged();
    void presenterChanged();
    void lockChanged();
    void glassSuppressedChanged();
    void anchorsChanged();

private:
    void followPresenter();

    QPointer<QQuickItem> m_content;
    QPointer<QQuickItem> m_frameItem;
    QPointer<Presenter> m_presenter;
    QMetaObject::Connection m_presenterLink;
    bool m_blocked = false;   // the presenter's last answers
    bool m_locked = false;
    bool m_glassSuppressed = false;
    QHash<QString, QPointer<QQuickItem>> m_anchors;
};

// The attached side of WindowContext, one per item that reads it or marks an anchor.
class WindowContextAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool interactionLocked READ interactionLocked NOTIFY changed)
    Q_PROPERTY(bool glassSuppressed READ glassSuppressed NOTIFY changed)
    Q_PROPERTY(qm::WindowContext* context READ context NOTIFY changed)
    Q_PROPERTY(QString tourAnchor READ tourAnchor WRITE setTourAnchor NOTIFY tourAnchorChanged)
public:
    explicit WindowContextAttached(QObject* owner);
    ~WindowContextAttached() override;

    bool interactionLocked() const { return m_context && m_context->interactionLocked(); }
    bool glassSuppressed() const { return m_context && m_context->glassSuppressed(); }
    WindowContext* context() const { return m_context; }
    QString tourAnchor() const { return m_anchor; }
    void setTourAnchor(const QString& id);

    // Looks the context up again (the item moved, or a context came or went).
    void relink();

Q_SIGNALS:
    void changed();
    void tourAnchorChanged();

private:
    QPointer<QQuickItem> m_item;
    QPointer<WindowContext> m_context;
    QString m_anchor;
    QList<QMetaObject::Connection> m_links;
};

} // namespace qm
