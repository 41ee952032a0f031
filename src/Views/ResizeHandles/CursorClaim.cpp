/*
 * Compares each request with the held flag, so pushes and pops on Qt's shared override stack stay
 * paired.
 */
#include "CursorClaim.h"

#include <QCursor>
#include <QGuiApplication>

namespace qm {

void CursorClaim::set(bool on)
{
    if (on == m_held)
        return;
    m_held = on;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(m_shape));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace qm
