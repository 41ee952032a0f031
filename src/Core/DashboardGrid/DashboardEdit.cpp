/*
 * Holds the grid's shared edit state and announces changes to it. Each setter compares first,
 * stores second and signals last, so a slot that reads the field back sees the new value, and
 * setting it again from there ends at once.
 */
#include "Core/DashboardGrid/DashboardEdit.h"

namespace qm {

DashboardEdit& DashboardEdit::shared()
{
    static DashboardEdit* instance = new DashboardEdit;
    return *instance;
}

void DashboardEdit::setEditing(bool on)
{
    if (m_editing == on)
        return;
    m_editing = on;
    Q_EMIT isEditingChanged();
}

void DashboardEdit::setDragging(const QString& key)
{
    if (m_dragging == key)
        return;
    m_dragging = key;
    Q_EMIT draggingChanged();
}

void DashboardEdit::setDragOffset(QPointF offset)
{
    // QPointF compares approximately, so a move too small to tell apart is neither stored nor
    // signalled.
    if (m_dragOffset == offset)
        return;
    m_dragOffset = offset;
    Q_EMIT dragOffsetChanged();
}

void DashboardEdit::setTilt(double tilt)
{
    if (m_tilt == tilt)
        return;
    m_tilt = tilt;
    Q_EMIT tiltChanged();
}

void DashboardEdit::setResizing(const QString& key)
{
    if (m_resizing == key)
        return;
    m_resizing = key;
    Q_EMIT resizingChanged();
}

} // namespace qm

#include "moc_DashboardEdit.cpp"
