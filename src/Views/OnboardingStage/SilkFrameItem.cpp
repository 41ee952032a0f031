#include "SilkFrameItem.h"

#include "Platform/ClipFrames.h"
#include "Platform/Mailbox.h"
#include "Platform/SparePictures.h"
#include "SilkTint.h"

#include <QFile>
#include <QQmlFile>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace qm {

namespace {
constexpr qint64 kSilkClipMaxBytes = 64 << 20;
constexpr int kSilkMaxGradeSide = 2560;   // the widest picture graded at the item's own pixels
} // namespace

// The clip being played: opened by the first job, then used by one job at a time. Whoever lets go
// last (the item, or a job still running when the item went) frees it.
struct SilkFrameItem::Clip {
    ClipFrames frames;
    bool tried = false;
    bool open = false;
    QString problem;
    // The pictures graded last: one that nobody else holds any more (its frame shown and its texture
    // replaced) takes the next frame.
    SparePictures pictures{4};

    // Opens the clip at `source` once; false (with the problem) when it cannot be read or decoded.
    bool ensureOpen(const QUrl& source)
    {
        if (tried)
            return open;
        tried = true;
        QFile file(QQmlFile::urlToLocalFileOrQrc(source));
        if (!file.open(QIODevice::ReadOnly)) {
            problem = file.errorString();
            return false;
        }
        const QByteArray bytes = file.size() <= kSilkClipMaxBytes ? file.read(kSilkClipMaxBytes) : QByteArray();
        open = !bytes.isEmpty() && frames.open(bytes);
        if (!open)
            problem = QStringLiteral("not a clip that can be decoded");
        return open;
    }
};

SilkFrameItem::SilkFrameItem(QQuickItem* parent)
    : QQuickItem(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
    setFlag(ItemHasContents);
    m_clock.setTimerType(Qt::PreciseTimer);
    m_clock.setInterval(1000 / 24);
    connect(&m_clock, &QTimer::timeout, this, &SilkFrameItem::tick);
}

SilkFrameItem::~SilkFrameItem()
{
    m_mailbox->close();
}

void SilkFrameItem::setSource(const QUrl& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A new clip: the job in flight (if any) finishes with the old one, whose frame is dropped.
    m_clip.reset();
    m_clipOpen = false;
    m_failed = false;
    m_next.reset();
    Q_EMIT sourceChanged();
    Q_EMIT playingChanged();
    follow();
}

void SilkFrameItem::setRunning(bool on)
{
    if (on == m_running)
        return;
    m_running = on;
    Q_EMIT runningChanged();
    Q_EMIT playingChanged();
    follow();
}

void SilkFrameItem::setGrade(bool on)
{
    if (on == m_grade)
        return;
    m_grade = on;
    ++m_look;
    Q_EMIT finishChanged();
    follow();
}

void SilkFrameItem::setTint(SilkTint* tint)
{
    if (tint == m_tint)
        return;
    if (m_tint)
        disconnect(m_tint, nullptr, this, nullptr);
    m_tint = tint;
    ++m_look;
    // A change of colours makes the frames not yet shown again, and while paused the shown one; the
    // steps of a melt reach a playing clip's next frames anyway (only its end counts as a change).
    if (m_tint)
        connect(m_tint, &SilkTint::currentChanged, this, [this] {
            if (!m_grade || (playing() && m_tint->melting()))
                return;
            ++m_look;
            follow();
        });
    Q_EMIT tintChanged();
}

void SilkFrameItem::setVeil(bool on)
{
    if (on == m_veil)
        return;
    m_veil = on;
    ++m_look;
    Q_EMIT finishChanged();
    follow();
}

void SilkFrameItem::setVideoOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    ++m_look;
    Q_EMIT finishChanged();
    follow();
}

void SilkFrameItem::setGradeWidth(double width)
{
    if (width == m_gradeWidth)
        return;
    m_gradeWidth = width;
    Q_EMIT finishChanged();
}

void SilkFrameItem::setMaxRate(double rate)
{
    if (rate == m_maxRate)
        return;
    m_maxRate = rate;
    if (m_clipOpen)
        m_clock.setInterval(tickInterval());
    Q_EMIT maxRateChanged();
}

int SilkFrameItem::tickInterval() const
{
    const double rate = m_clipRate > 0 ? m_clipRate : 24;
    return std::max(1, int(std::lround(1000.0 * frameStep(rate, m_maxRate) / rate)));
}

int SilkFrameItem::frameStep(double clipRate, double maxRate)
{
    if (!(clipRate > 0) || !(maxRate > 0) || maxRate >= clipRate)
        return 1;
    return std::max(1, int(std::ceil(clipRate / maxRate - 1e-9)));
}

std::optional<SilkGrade::Finish> SilkFrameItem::finish() const
{
    if (!m_veil)
        return std::nullopt;
    return SilkGrade::Finish{float(m_opacity), 0.3f, 0.72f};
}

// Starts what is due: the clock while playing; the first frame (opening the clip); the shown frame
// made again after a change of colours while paused.
void SilkFrameItem::follow()
{
    if (playing() && !m_clock.isActive())
        m_clock.start();
    else if (!playing())
        m_clock.stop();
    if (m_busy || m_source.isEmpty() || m_failed)
        return;
    if (!m_clip) {
        if (m_running)
            request({}, true);
        return;
    }
    if (m_shownLook != m_look && !m_grey.isNull() && !playing())
        request(m_grey, true);
}

void SilkFrameItem::tick()
{
    if (m_next && m_next->look != m_look) {
        // Made with colours since changed: made again before it shows.
        if (m_busy)
            return;
        const QImage grey = m_next->grey;
        m_next.reset();
        request(grey, false);
        return;
    }
    if (m_next) {
        Frame frame = std::move(*m_next);
        m_next.reset();
        show(std::move(frame));
    }
    if (!m_busy && !m_next)
        request({}, false);
}

// One job on the pool: the next frame decoded (or `again`, a frame already decoded) and made into
// the picture with the current look; its result comes back through the mailbox unless the item is
// gone. `atOnce`: shown as soon as it comes, not at the next tick.
void SilkFrameItem::request(const QImage& again, bool atOnce)
{
    if (!m_clip)
        m_clip = std::make_shared<Clip>();
    m_busy = true;
    const std::shared_ptr<Clip> clip = m_clip;
    const QUrl source = m_source;
    const bool grade = m_grade;
    const SilkRamp ramp = m_tint ? m_tint->ramp() : SilkRamp{};
    const auto look = finish();
    const double width = m_gradeWidth;
    // Graded here, the frames come at the pixels they fill, so that drawing one is a copy.
    const QSize pixels = m_grade && window() ? (size() * window()->effectiveDevicePixelRatio()).toSize() : QSize();
    const double maxRate = m_maxRate;
    const int generation = m_look;
    Mailbox::runThenPost<Frame>(
        *QThreadPool::globalInstance(), m_mailbox,
        [clip, source, again, grade, ramp, look, width, pixels, maxRate, generation, atOnce]() {
            Frame frame;
            frame.look = generation;
            frame.atOnce = atOnce;
            if (!clip->ensureOpen(source)) {
                frame.problem = clip->problem;
                return frame;
            }
            frame.opened = true;
            frame.rate = clip->frames.frameRate();
            if (again.isNull()) {
                // Frames between two shown ones are decoded (the clip's pictures build on one another)
                // and dropped.
                for (int skip = frameStep(frame.rate, maxRate) - 1; skip > 0; --skip)
                    clip->frames.skip();
                frame.grey = clip->frames.next(decodeSize(clip->frames.size(), width, grade ? pixels : QSize()));
            } else {
                frame.grey = again;
            }
            if (!frame.grey.isNull() && grade) {
                frame.picture = SilkGrade::gradeImage(frame.grey, ramp, look, frame.grey.width(), clip->pictures.take());
                clip->pictures.keep(frame.picture);
            } else if (!frame.grey.isNull()) {
                frame.picture = frame.grey;
            }
            return frame;
        },
        [this, clip](Frame frame) {
            m_busy = false;
            if (clip == m_clip)
                arrived(std::move(frame));
            else   // a frame of a clip since let go of
                follow();
        });
}

void SilkFrameItem::arrived(Frame frame)
{
    if (!frame.opened) {
        std::fprintf(stderr, "quillmoor: the silk clip %s cannot be played: %s\n", qPrintable(m_source.toString()),
                     qPrintable(frame.problem));
        m_failed = true;
        Q_EMIT playingChanged();
        return;
    }
    if (!m_clipOpen) {
        m_clipOpen = true;
        m_clipRate = frame.rate;
        m_clock.setInterval(tickInterval());
        Q_EMIT playingChanged();
    }
    if (frame.picture.isNull()) {
        follow();
        return;
    }
    // The first frame and a frame made again while paused show at once; a playing clip's frames
    // wait for their tick.
    if (frame.atOnce || m_graded == 0) {
        if (frame.look != m_look && !frame.grey.isNull()) {
            request(frame.grey, true);
            return;
        }
        show(std::move(frame));
    } else {
        m_next = std::move(frame);
    }
    follow();
}

void SilkFrameItem::show(Frame frame)
{
    m_shownLook = frame.look;
    m_grey = std::move(frame.grey);
    m_picture = std::move(frame.picture);
    m_newPicture = true;
    ++m_graded;
    update();
    Q_EMIT graded();
}

QSize SilkFrameItem::decodeSize(QSize clip, double gradeWidth, QSize pixels)
{
    if (clip.isEmpty())
        return {};
    if (pixels.isEmpty())
        return SilkGrade::gradeSize(clip, gradeWidth);
    // The clip scaled to cover the item's pixels, a whole number of pixels over on each side (the
    // part shown then starts on a pixel: a copy, not a filtered draw), and no larger than a screen
    // of common size asks, beyond which the renderer scales it the rest of the way.
    const double scale = std::min(std::max(double(pixels.width()) / clip.width(), double(pixels.height()) / clip.height()),
                                  double(kSilkMaxGradeSide) / std::max(clip.width(), clip.height()));
    const auto evenOver = [](double length, int area) {
        const int over = std::max(0, int(std::ceil((length - area) / 2 - 1e-6)));
        return length >= area ? area + 2 * over : std::max(1, int(std::lround(length)));
    };
    return {evenOver(clip.width() * scale, pixels.width()), evenOver(clip.height() * scale, pixels.height())};
}

QRectF SilkFrameItem::coverSource(QSizeF picture, QSizeF area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const double scale = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF seen(area.width() / scale, area.height() / scale);
    return {(picture.width() - seen.width()) / 2, (picture.height() - seen.height()) / 2, seen.width(), seen.height()};
}

QSGNode* SilkFrameItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_newPicture = true;
    }
    if (m_newPicture) {
        node->setTexture(window()->createTextureFromImage(m_picture));
        m_newPicture = false;
    }
    node->setSourceRect(coverSource(m_picture.size(), size()));
    node->setRect(boundingRect());
    return node;
}

} // namespace qm

#include "moc_SilkFrameItem.cpp"
