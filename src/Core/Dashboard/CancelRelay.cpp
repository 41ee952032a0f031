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
        ++m_pending;
    }
    m_changed.notify_all();
    return givenUp();
}

} // namespace qm
