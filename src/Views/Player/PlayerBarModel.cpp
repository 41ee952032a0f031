#include "PlayerBarModel.h"

#include "Core/Media/AudioLevels.h"
#include "Core/Media/PlayerEngine.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

PlayerEngine* g_playerBarEngine = nullptr;

} // namespace

PlayerBarModel::PlayerBarModel(QObject* parent)
    : PlayerBarModel(&defaultEngine(), parent)
{
}

PlayerBarModel::PlayerBarModel(PlayerEngine* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
    attach();
}

void PlayerBarModel::setDefaultEngine(PlayerEngine* engine)
{
    g_playerBarEngine = engine;
}

PlayerEngine& PlayerBarModel::defaultEngine()
{
    return g_playerBarEngine ? *g_playerBarEngine : PlayerEngine::shared();
}

void PlayerBarModel::attach()
{
    connect(&AudioLevels::shared(), &AudioLevels::bandsChanged, this, &PlayerBarModel::levelsChanged);
    PlayerEngine* e = m_engine;
    if (!e)
        return;
    connect(e, &PlayerEngine::currentChanged, this, [this] {
        Q_EMIT itemChanged();
        Q_EMIT timeChanged();
    });
    for (auto signal : {&PlayerEngine::isPlayingChanged, &PlayerEngine::volumeChanged, &PlayerEngine::isMutedChanged,
                        &PlayerEngine::shuffleChanged, &PlayerEngine::repeatModeChanged, &PlayerEngine::showVideoChanged,
                        &PlayerEngine::isScrubbingChanged})
        connect(e, signal, this, &PlayerBarModel::stateChanged);
    connect(e, &PlayerEngine::isScrubbingChanged, this, &PlayerBarModel::timeChanged);
    connect(&e->clock(), &PlaybackClock::currentTimeChanged, this, &PlayerBarModel::timeChanged);
    connect(&e->clock(), &PlaybackClock::durationChanged, this, &PlayerBarModel::timeChanged);
}

QObject* PlayerBarModel::engineObject() const { return m_engine; }
bool PlayerBarModel::active() const { return m_engine && m_engine->hasCurrent(); }
bool PlayerBarModel::isVideo() const { return active() && m_engine->current()->kind == FileKind::video; }

QString PlayerBarModel::title() const
{
    if (!active())
        return QString();
    const FileItem& item = *m_engine->current();
    if (item.media && item.media->title && !item.media->title->isEmpty())
        return *item.media->title;
    return item.name;
}

QString PlayerBarModel::name() const { return active() ? m_engine->current()->name : QString(); }
QString PlayerBarModel::path() const { return active() ? m_engine->current()->path : QString(); }

QDateTime PlayerBarModel::modified() const { return active() ? m_engine->current()->modified : QDateTime(); }
qint64 PlayerBarModel::fileSize() const { return active() ? m_engine->current()->size : 0; }
int PlayerBarModel::kindValue() const { return active() ? int(FileKind::Value(m_engine->current()->kind)) : int(FileKind::other); }

QString PlayerBarModel::bpmChip() const
{
    if (!active() || !m_engine->current()->media)
        return QString();
    const auto label = m_engine->current()->media->bpmLabel();
    return label ? *label + QStringLiteral(" BPM") : QString();
}

QString PlayerBarModel::sampleRateChip() const
{
    if (!active() || !m_engine->current()->media || !m_engine->current()->media->sampleRate)
        return QString();
    return QString::asprintf("%.1f kHz", *m_engine->current()->media->sampleRate / 1000.0);
}

QString PlayerBarModel::resolutionChip() const
{
    if (!active() || !m_engine->current()->media)
        return QString();
    return m_engine->current()->media->resolutionLabel().value_or(QString());
}

QString PlayerBarModel::subtitle() const
{
    return active() && m_engine->current()->media ? m_engine->current()->media->subtitleLine() : QString();
}

QString PlayerBarModel::frameRateText(double fps)
{
    return QString::asprintf("%.0f fps", fps);
}

QString PlayerBarModel::bitRateText(double bitsPerSecond)
{
    return QString::asprintf("%.1f Mbit/s", bitsPerSecond / 1000000.0);
}

QStringList PlayerBarModel::videoFacts() const
{
    if (!active() || !m_engine->current()->media)
        return {};
    const MediaInfo& media = *m_engine->current()->media;
    QStringList facts;
    if (const auto resolution = media.resolutionLabel())
        facts.append(*resolution);
    if (media.frameRate)
        facts.append(frameRateText(*media.frameRate));
    if (media.codec && !media.codec->isEmpty())
        facts.append(*media.codec);
    if (media.bitRate)
        facts.append(bitRateText(*media.bitRate));
    return facts;
}

double PlayerBarModel::displayTime() const
{
    if (!m_engine)
        return 0;
    return m_engine->isScrubbing() ? m_scrub : m_engine->clock().currentTime();
}

double PlayerBarModel::duration() const { return m_engine ? m_engine->clock().duration() : 0; }
double PlayerBarModel::scrubTotal() const { return duration() > 0.001 ? duration() : 0.001; }

double PlayerBarModel::progress() const
{
    if (duration() <= 0)
        return 0;
    return std::clamp(displayTime() / duration(), 0.0, 1.0);
}

QString PlayerBarModel::elapsedText() const { return MediaInfo::time(displayTime()); }
QString PlayerBarModel::totalText() const { return MediaInfo::time(duration()); }
bool PlayerBarModel::scrubbing() const { return m_engine && m_engine->isScrubbing(); }
bool PlayerBarModel::playing() const { return m_engine && m_engine->isPlaying(); }
QString PlayerBarModel::playSymbol() const { return playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }

QString PlayerBarModel::repeatSymbol() const
{
    return m_engine && m_engine->repeatMode() == RepeatMode::one ? QStringLiteral("repeat.1") : QStringLiteral("repeat");
}

bool PlayerBarModel::repeatOn() const { return m_engine && m_engine->repeatMode() != RepeatMode::off; }
bool PlayerBarModel::shuffle() const { return m_engine && m_engine->shuffle(); }
bool PlayerBarModel::showVideo() const { return m_engine && m_engine->showVideo(); }
bool PlayerBarModel::muted() const { return m_engine && m_engine->isMuted(); }
double PlayerBarModel::volumeShown() const { return !m_engine || m_engine->isMuted() ? 0 : m_engine->volume(); }
QString PlayerBarModel::volumeSymbol() const { return m_engine ? volumeSymbolFor(m_engine->isMuted(), m_engine->volume()) : QString(); }

QString PlayerBarModel::volumeSymbolFor(bool muted, double volume)
{
    if (muted || volume < 0.01)
        return QStringLiteral("speaker.slash.fill");
    if (volume < 0.34)
        return QStringLiteral("speaker.fill");
    if (volume < 0.67)
        return QStringLiteral("speaker.wave.1.fill");
    return QStringLiteral("speaker.wave.2.fill");
}

QVariantList PlayerBarModel::levels() const
{
    return AudioLevels::shared().bandList();
}

double PlayerBarModel::pulseBarX(int index, double width)
{
    return index * ((width - 12) / 5 + 2);
}

void PlayerBarModel::togglePlayPause() { if (m_engine) m_engine->togglePlayPause(); }
void PlayerBarModel::next() { if (m_engine) m_engine->next(); }
void PlayerBarModel::previous() { if (m_engine) m_engine->previous(); }
void PlayerBarModel::cycleRepeat() { if (m_engine) m_engine->cycleRepeat(); }
void PlayerBarModel::stop() { if (m_engine) m_engine->stop(); }
void PlayerBarModel::toggleShuffle() { if (m_engine) m_engine->setShuffle(!m_engine->shuffle()); }
void PlayerBarModel::toggleVideo() { if (m_engine) m_engine->setShowVideo(!m_engine->showVideo()); }
void PlayerBarModel::minimiseVideo() { if (m_engine) m_engine->setShowVideo(false); }
void PlayerBarModel::toggleMute() { if (m_engine) m_engine->setMuted(!m_engine->isMuted()); }

void PlayerBarModel::setVolumeFromBar(double volume)
{
    if (!m_engine)
        return;
    m_engine->setVolume(volume);
    m_engine->setMuted(false);
}

void PlayerBarModel::skip(double seconds)
{
    if (m_engine)
        m_engine->seek(m_engine->clock().currentTime() + seconds);
}

void PlayerBarModel::beginScrub()
{
    if (!m_engine || m_engine->isScrubbing())
        return;
    m_scrub = m_engine->clock().currentTime();
    m_engine->setScrubbing(true);
}

void PlayerBarModel::scrubTo(double seconds)
{
    m_scrub = seconds;
    Q_EMIT timeChanged();
}

void PlayerBarModel::endScrub()
{
    if (!m_engine)
        return;
    m_engine->seek(m_scrub);
    m_engine->setScrubbing(false);
}

} // namespace qm

#include "moc_PlayerBarModel.cpp"
