#pragma once

// Where the folder view's kind chips are, for the tour's filter stop: the chips row reports its frame
// (window coordinates, inset 14 on the left and right and 14 at the bottom) through a
// `TourChipsReport` it holds, and withdraws it when it goes; a report from the grid's row after the
// list's keeps its frame when the list's row goes (only the last reporter withdraws). The frame
// stays whether or not the tour runs. One per process (`shared()`, the QML singleton `TourChips`).
// GUI thread; nothing fails.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class TourChipsFrame : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(QRectF frame READ frameOrEmpty NOTIFY frameChanged)

public:
    static TourChipsFrame& shared();

    const std::optional<QRectF>& rect() const { return m_rect; }
    bool hasFrame() const { return m_rect.has_value(); }
    QRectF frameOrEmpty() const { return m_rect.value_or(QRectF()); }
    const std::optional<QUuid>& owner() const { return m_owner; }

    // The inset rectangle reported for a row of frame `row`.
    static QRectF inset(const QRectF& row);
    void report(const QRectF& rect, const QUuid& from);
    void withdraw(const QUuid& from);

Q_SIGNALS:
    void frameChanged();

private:
    std::optional<QRectF> m_rect;
    std::optional<QUuid> m_owner;
};

// Reports the frame of its parent item (the chips row) while shown, following it as the window lays
// out, and withdraws it when hidden or gone.
class TourChipsReport : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TourChipsReport(QQuickItem* parent = nullptr);
    ~TourChipsReport() override;

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void follow();

    QUuid m_id = QUuid::createUuid();
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
};

} // namespace qm
