#pragma once

// Clearance for a card's line art: `Clearance.avoid: true` marks an item that lines should stay clear
// of (a title block, a title accessory); `Clearance.gathers: false` stops every mark inside an item
// (a figure keeps its parts to itself). A ClearanceGathering collects the marked items of its subtree,
// in tree order, as rectangles in its own coordinates, drops slivers, moves them by `inset` into the
// backdrop's coordinates and publishes them as `clear`, writing only when they really changed
// (`writes` counts the writes). Outside a gathering a mark does nothing. It watches the geometry,
// visibility and children of its subtree and looks again before the next frame. Main thread only.

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ClearanceAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool avoid READ avoid WRITE setAvoid NOTIFY changed)
    Q_PROPERTY(bool gathers READ gathers WRITE setGathers NOTIFY changed)
public:
    explicit ClearanceAttached(QObject* owner) : QObject(owner) {}
    bool avoid() const { return m_avoid; }
    void setAvoid(bool avoid);
    bool gathers() const { return m_gathers; }
    void setGathers(bool gathers);

Q_SIGNALS:
    void changed();

private:
    bool m_avoid = false;
    bool m_gathers = true;
};

class Clearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Clearance is an attached type")
    QML_ATTACHED(qm::ClearanceAttached)
public:
    static ClearanceAttached* qmlAttachedProperties(QObject* owner) { return new ClearanceAttached(owner); }
};

class ClearanceGathering : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double inset READ inset WRITE setInset NOTIFY insetChanged)
    Q_PROPERTY(QList<QRectF> clear READ clear NOTIFY clearChanged) // rects, in backdrop coordinates
    Q_PROPERTY(int writes READ writes NOTIFY clearChanged)

public:
    explicit ClearanceGathering(QQuickItem* parent = nullptr);
    ~ClearanceGathering() override;
    double inset() const { return m_inset; }
    void setInset(double inset);
    QList<QRectF> clear() const { return m_clear; }
    int writes() const { return m_writes; }

    // Looks at the marks again before the next frame.
    Q_INVOKABLE void schedule();

Q_SIGNALS:
    void insetChanged();
    void clearChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void walk(QQuickItem* item, QList<QRectF>& measured);
    void watch(QQuickItem* item);

    double m_inset = 0;
    QList<QRectF> m_clear;
    int m_writes = 0;
    QList<QPointer<QQuickItem>> m_watched;
};

} // namespace qm
