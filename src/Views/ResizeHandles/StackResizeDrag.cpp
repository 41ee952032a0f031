/*
 * Passes drag travel to a callback and keeps the sum of what it reports as applied. Ending or
 * disappearing resets that sum, so the next drag starts from zero.
 */
#include "StackResizeDrag.h"

namespace qm {

void StackResizeDrag::setOnDrag(const QJSValue& callback)
{
    m_onDrag = callback;
    Q_EMIT onDragChanged();
}

void StackResizeDrag::hover(bool inside)
{
    if (inside == m_hovering)
        return;
    m_hovering = inside;
    m_cursor.set(m_hovering || m_dragging);
    Q_EMIT stateChanged();
}

double StackResizeDrag::offer(double amount)
{
    if (m_onDrag.isCallable()) {
        const QJSValue applied = m_onDrag.call({QJSValue(amount)});
        // Any result that is not a number, a thrown error included, counts as nothing applied.
        return applied.isNumber() ? applied.toNumber() : 0;
    }
    return callback ? callback(amount) : 0;
}

void StackResizeDrag::dragChanged(double translation)
{
    m_dragging = true;
    m_cursor.set(true);
    // If travel 30 is offered and 20 applied, the sum is 20; at travel 35 the next offer is 15.
    m_lastTranslation += offer(translation - m_lastTranslation);
    Q_EMIT stateChanged();
}

void StackResizeDrag::dragEnded()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_lastTranslation = 0;
    m_cursor.set(m_hovering);
    Q_EMIT stateChanged();
}

void StackResizeDrag::disappeared()
{
    m_hovering = false;
    m_dragging = false;
    m_lastTranslation = 0;
    if (m_cursor.held()) {
        m_cursor.set(false);
        Q_EMIT stateChanged();
    }
}

} // namespace qm

#include "moc_StackResizeDrag.cpp"
