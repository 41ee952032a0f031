/*
 * Registers with the notification centre on construction and passes each end of a drag on as
 * `ended`.
 */
#include "DragEndWatch.h"

#include "Core/Browser/DragSession.h"
#include "Platform/NotificationCenter.h"

namespace qm {

DragEndWatch::DragEndWatch(QObject* parent) : QObject(parent)
{
    m_token = NotificationCenter::shared().addObserver(DragSession::didEnd(), this,
                                                       [this](const Notification&) { Q_EMIT ended(); });
}

DragEndWatch::~DragEndWatch()
{
    // The callback holds a bare `this`, so it must not outlive the object.
    NotificationCenter::shared().removeObserver(m_token);
}

} // namespace qm

#include "moc_DragEndWatch.cpp"
