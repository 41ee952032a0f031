/*
 * Keeps the held item in one shared, never deleted instance and signals only when it really
 * changes.
 */
#include "NowPlayingLink.h"

namespace qm {

NowPlayingLink& NowPlayingLink::shared()
{
    static NowPlayingLink* instance = new NowPlayingLink;
    return *instance;
}

void NowPlayingLink::setCurrent(const std::optional<FileItem>& item)
{
    if (m_current == item)
        return;
    m_current = item;
    Q_EMIT currentChanged();
}

} // namespace qm
