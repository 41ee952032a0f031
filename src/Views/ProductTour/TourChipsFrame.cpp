/*
 * Shares one optional rectangle between the reporters of chips rows and those who listen for it.
 * Each reporter rereads its parent's place after the window's animations and sends it under its
 * own id. The last id to report owns the frame, and a withdrawal under another id changes nothing.
 */
#include "TourChipsFrame.h"

#include <QQuickWindow>

#include <algorithm>

namespace qm {

TourChipsFrame& TourChipsFrame::shared()
{
    static TourChipsFrame* frame = new TourChipsFrame;
    return *frame;
}

QRectF TourChipsFrame::inset(const QRectF& f)
{
    // A row at (10, 100) of 300 x 40 gives (24, 100) and 272 x 26; a row narrower than 28 gets
    // width 0, not a negative one.
    return QRectF(f.left() + 14, f.top(), std::max(f.width() - 28, 0.0), std::max(f.height() - 14, 0.0));
}

void TourChipsFrame::report(const QRectF& rect, const QUuid& from)
{
    // Ownership passes even when the rectangle is the same, so the earlier reporter can no longer
    // withdraw it.
    m_owner = from;
    if (m_rect == rect)
        return;
    m_rect = rect;
    Q_EMIT frameChanged();
}

void TourChipsFrame::withdraw(const QUuid& from)
{
    if (m_owner != from)
        return;
    m_owner.reset();
    if (!m_rect)
        return;
    m_rect.reset();
    Q_EMIT frameChanged();
}

TourChipsReport::TourChipsReport(QQuickItem* parent)
    : QQuickItem(parent)
{
}

TourChipsReport::~TourChipsReport()
{
    TourChipsFrame::shared().withdraw(m_id);
}

void TourChipsReport::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        disconnect(m_frames);
        m_window = value.window;
        // Read once a frame: the row moves with every layout above it, which tells it nothing.
        if (m_window)
            m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, &TourChipsReport::follow);
        else
            TourChipsFrame::shared().withdraw(m_id);
    }
    if (change == ItemVisibleHasChanged)
        follow();
}

void TourChipsReport::follow()
{
    QQuickItem* row = parentItem();
    if (!row || !isVisible() || !m_window) {
        TourChipsFrame::shared().withdraw(m_id);
        return;
    }
    const QRectF frame = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    TourChipsFrame::shared().report(TourChipsFrame::inset(frame), m_id);
}

} // namespace qm

#include "moc_TourChipsFrame.cpp"
