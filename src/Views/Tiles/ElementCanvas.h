#pragma once

// The tile kit's cached drawing. A piece says what its picture depends on (a tag unique to the kind
// of drawing, a list of numbers, an optional extra value) and how to draw it; the canvas adds the
// element style (palette and motion), the pixel size and the device pixel ratio, checks that identity
// on the GUI thread (in the polish step) and has the picture drawn again only when it changes. Numbers
// enter the identity made finite (NaN and infinities become 0), so an unchanged picture is never
// redrawn. `redraws` counts the identities drawn. Tags form one registry: a second kind of drawing
// that claims a tag in use asserts.
//
// The picture is drawn straight into the painted item's own image (one copy at the item's pixel
// size, not a second one kept here), and that image is given up while the item is hidden (itself or
// through a parent: a card not shown, a page not open): showing the item draws it again, for the same
// identity, without counting a redraw. Main thread, but for paint(), which the scene graph calls while
// the GUI thread waits for it.

#include "Core/Tiles/DashboardLight.h"

#include "Theme/PaintedImageItem.h"
#include <QVariant>

#include <atomic>
#include <optional>

namespace qm {

class ElementCanvas : public PaintedImageItem {
    Q_OBJECT
    Q_PROPERTY(int redraws READ redraws NOTIFY redrawn)

public:
    struct Identity {
        QString tag;
        QList<double> values;
        ElementStyle style;
        QVariant extra;
        QSize pixels;
        double dpr = 1;
        bool operator==(const Identity&) const = default;
    };

    explicit ElementCanvas(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    int redraws() const { return m_redraws; }
    // Whether the scene graph holds the drawn picture (false while hidden, before the first frame).
    bool holdsPicture() const { return m_holdsPicture.load(std::memory_order_acquire); }
    const ElementStyle& style() const { return m_style; }

    // Claims `tag` for the drawing type `owner`; false when another type holds it.
    static bool claimTag(const QString& tag, const char* owner);
    // An input changed: the identity is checked again before the next frame.
    void refresh();

Q_SIGNALS:
    void redrawn();

protected:
    virtual QString tag() const = 0;
    virtual QList<double> values() const = 0;
    virtual QVariant extra() const { return {}; }
    virtual void draw(QPainter& p, const QSizeF& size) const = 0;
    void updatePolish() override;
    void geometryChange(const QRectF& next, const QRectF& old) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    ElementStyle m_style;
    std::optional<Identity> m_identity;
    int m_redraws = 0;
    std::atomic<bool> m_holdsPicture = false;
};

} // namespace qm
