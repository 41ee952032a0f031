/*
 * Lets helper threads request polls and record failures under one mutex, while check() runs the
 * caller's function.
 */
#include "Core/Dashboard/CancelRelay.h"

namespace qm {

bool CancelRelay::check()
{
    if (givenUp())
        return true;
    if (m_check && m_check()) {
        giveUp();
        return true;
    }
    return false;
}

bool CancelRelay::poll()
{
    {
        std::lock_guard lock(m_mutex);
        // Counted under the mutex, so await() cannot miss it before sleeping.
        ++m_pending;
    }
    m_changed.notify_all();
    return givenUp();
}

void CancelRelay::fail(std::exception_ptr error)
{
    giveUp();
    {
        std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = std::move(error);
    }
    m_changed.notify_all();
}

} // namespace qm
