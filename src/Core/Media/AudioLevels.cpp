/*
 * Plays a second decoder beside the player and turns its samples into six display levels. follow()
 * starts a LevelFollower thread; after resume(), each tick() hands that thread the player's
 * position and shows the analyser's latest levels. settle() turns the same timer to fading the
 * levels, and detach() also ends the thread. Since follow() detaches first, which can stop the
 * timer, resume() has to come after it.
 */
#include "Core/Media/AudioLevels.h"

#include "Platform/AudioSamples.h"

#include <cmath>
#include <vector>

namespace qm {

namespace {

constexpr double kAudioLevelsJump = 0.25;        // seconds the decoder may be off before it re-seeks
constexpr int kAudioLevelsEvery = 4096;          // frames played between two analyses

} // namespace

LevelFollower::LevelFollower(const QString& path, std::shared_ptr<LevelAnalyser> analyser)
    : m_analyser(std::move(analyser))
{
    // Started in the body, once the members run() uses are built; `path` is copied because the
    // caller's string may not outlive the constructor.
    m_thread = std::thread([this, path] { run(path); });
}

LevelFollower::~LevelFollower()
{
    m_stop = true;
    m_wake.notify_all();
    // Joining here keeps the mutex, the condition and the atomics alive until run() has returned.
    m_thread.join();
}

void LevelFollower::setTarget(double seconds)
{
    m_target = seconds;
    m_wake.notify_all();
}

void LevelFollower::setRunning(bool running)
{
    m_running = running;
    m_wake.notify_all();
}

double LevelFollower::decodedSeconds() const
{
    return m_decoded;
}

void LevelFollower::run(QString path)
{
    AudioSamples samples;
    if (!samples.open(path, 3600.0)) {
        m_failed = true;
        return;
    }
    const double rate = samples.sampleRate();
    m_analyser->prepare(rate, 1);
    qint64 decoded = 0;
    qint64 sinceAnalysis = 0;
    std::vector<float> block;
    std::vector<float> recent;   // the newest frames decoded, at most one analysis window
    m_decoded = 0;
    while (!m_stop) {
        const qint64 target = qint64(std::llround(m_target.load() * rate));
        // At 44,100 Hz a gap above 11,025 frames, either way, re-seeks. A target slightly behind
        // just waits for the player to pass `decoded` again. `recent` is emptied so that one
        // window never mixes two places.
        if (std::abs(double(target - decoded)) > kAudioLevelsJump * rate) {
            samples.seek(target);
            decoded = target;
            recent.clear();
            sinceAnalysis = 0;
            m_decoded = double(decoded) / rate;
        }
        if (target > decoded) {
            block.clear();
            const qint64 got = samples.read(block, std::min<qint64>(target - decoded, kAudioLevelsEvery));
            if (got <= 0) {
                // Counting the gap as decoded sends the loop to its wait instead of straight into
                // another read.
                decoded = target;   // the end of the sound (or an error): nothing more to hear
            } else {
                decoded += got;
                recent.insert(recent.end(), block.begin(), block.end());
                if (recent.size() > size_t(LevelAnalyser::kSize))
                    recent.erase(recent.begin(), recent.end() - LevelAnalyser::kSize);
                sinceAnalysis += got;
                if (sinceAnalysis >= kAudioLevelsEvery || decoded >= target) {
                    // The remainder carries over: three steps of 1,470 frames make 4,410 and leave
                    // 314.
                    if (sinceAnalysis >= kAudioLevelsEvery)
                        sinceAnalysis %= kAudioLevelsEvery;
                    m_analyser->consumeInterleaved(recent.data(), int(recent.size()), 1);
                }
            }
            m_decoded = double(decoded) / rate;
            continue;
        }
        // Caught up: wait for the player to move on (it reports its place 30 times a second).
        std::unique_lock lock(m_mutex);
        // The setters notify without holding the mutex, so a wake can come just before this wait;
        // the 20 ms limit bounds that delay.
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
    }
}

AudioLevels::AudioLevels(QObject* parent)
    : QObject(parent)
{
    m_poll.setInterval(1000 / 30);
    connect(&m_poll, &QTimer::timeout, this, &AudioLevels::tick);
}

AudioLevels::~AudioLevels() = default;

AudioLevels& AudioLevels::shared()
{
    static AudioLevels* levels = new AudioLevels;   // lives to the end of the process
    return *levels;
}

QVariantList AudioLevels::bandList() const
{
    QVariantList out;
    for (float b : m_bands)
        out.append(double(b));
    return out;
}

void AudioLevels::setBands(const Bands& bands)
{
    if (bands == m_bands)
        return;
    m_bands = bands;
    Q_EMIT bandsChanged();
}

void AudioLevels::follow(const QString& path, std::function<double()> position)
{
    detach();
    m_position = std::move(position);
    m_analyser = std::make_shared<LevelAnalyser>();
    m_follower = std::make_unique<LevelFollower>(path, m_analyser);
    // Gives the thread its place now, since the timer may not be running yet.
    if (m_position)
        m_follower->setTarget(m_position());
}

void AudioLevels::resume()
{
    m_decaying = false;
    if (m_follower)
        m_follower->setRunning(true);
    if (!m_poll.isActive())
        m_poll.start();
}

void AudioLevels::settle()
{
    if (m_follower)
        m_follower->setRunning(false);
    const bool lit = std::any_of(m_bands.begin(), m_bands.end(), [](float b) { return b > 0.01f; });
    if (lit) {
        m_decaying = true;
        if (!m_poll.isActive())
            m_poll.start();
    } else {
        m_poll.stop();
        setBands({});
    }
}

void AudioLevels::detach()
{
    // Settling first starts the fade, which needs only m_bands and the timer and so outlives the
    // follower.
    settle();
    m_follower.reset();
    m_analyser.reset();
    m_position = nullptr;
}

void AudioLevels::tick()
{
    // A fade leaves the analyser unread, or its last levels would light the bands again. From 1.0
    // it takes 27 ticks (0.84^27 is about 0.009), roughly 0.9 s.
    if (m_decaying) {
        Bands next = m_bands;
        bool any = false;
        for (float& b : next) {
            b *= 0.84f;
            any = any || b >= 0.01f;
        }
        if (any) {
            setBands(next);
        } else {
            setBands({});
            m_decaying = false;
            m_poll.stop();
        }
        return;
    }
    if (m_follower && m_position)
        m_follower->setTarget(m_position());
    if (m_analyser) {
        const LevelAnalyser::Levels latest = m_analyser->latest();
        setBands(latest);
    }
}

} // namespace qm

#include "moc_AudioLevels.cpp"
