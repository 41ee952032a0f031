#include "Core/Media/NowPlaying.h"

namespace qm {

NowPlaying& NowPlaying::shared()
{
    static NowPlaying* instance = new NowPlaying;   // lives to the end of the process
    return *instance;
}

void NowPlaying::publish(const NowPlayingState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

} // namespace qm

#include "moc_NowPlaying.cpp"
