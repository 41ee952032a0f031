/*
 * Holds one optional rectangle and turns it into an anchor for a panel. C++ and QML reach the same
 * object, since create() hands out the instance made by shared().
 */
#include "CommandCenterOrigin.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace qm {

CommandCenterOrigin::CommandCenterOrigin(QObject* parent)
    : QObject(parent)
{
}

CommandCenterOrigin& CommandCenterOrigin::shared()
{
    static CommandCenterOrigin* origin = new CommandCenterOrigin;
    return *origin;
}

CommandCenterOrigin* CommandCenterOrigin::create(QQmlEngine*, QJSEngine*)
{
    CommandCenterOrigin* origin = &shared();
    // Keeps the QML engine from deleting an object that shared() goes on handing out.
    QJSEngine::setObjectOwnership(origin, QJSEngine::CppOwnership);
    return origin;
}

void CommandCenterOrigin::setFrame(const QRectF& frame)
{
    if (m_frame && *m_frame == frame)
        return;
    m_frame = frame;
    Q_EMIT frameChanged();
}

void CommandCenterOrigin::clear()
{
    if (!m_frame)
        return;
    m_frame.reset();
    Q_EMIT frameChanged();
}

QPointF CommandCenterOrigin::anchor(const QRectF& panel) const
{
    if (!m_frame || panel.width() <= 0 || panel.height() <= 0)
        return {0.5, 0};
    const QPointF centre = m_frame->center();
    // A button centred at (150, 20) and a 200 x 400 panel at (100, 60) give (0.25, -0.1); the
    // result may lie outside 0...1.
    return {(centre.x() - panel.left()) / panel.width(), (centre.y() - panel.top()) / panel.height()};
}

} // namespace qm

#include "moc_CommandCenterOrigin.cpp"
