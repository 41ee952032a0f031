#include "SilkFrameItem.h"

#include "Platform/Mailbox.h"
#include "SilkTint.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QThreadPool>

#include <algorithm>
#include <array>

namespace qm {

namespace {

// The grey levels of a frame: a planar or semi-planar YUV frame's luma plane, taken to full range (the
// clip's picture is its luma; reading it alone costs a fraction of a conversion to RGB); any other
// frame converted to a picture.
QImage lumaOf(QVideoFrame frame)
{
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YUV422P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21:
    case QVideoFrameFormat::Format_IMC1:
    case QVideoFrameFormat::Format_IMC2:
    case QVideoFrameFormat::Format_IMC3:
    case QVideoFrameFormat::Format_IMC4:
        break;
    default:
        return frame.toImage();
    }
    if (!frame.map(QVideoFrame::ReadOnly))
        return {};
    const int w = frame.width();
    const int h = frame.height();
    const bool limited = frame.surfaceFormat().colorRange() != QVideoFrameFormat::ColorRange_Full;   // unknown: video range
    std::array<uchar, 256> level;
    for (int v = 0; v < 256; ++v)
        level[v] = limited ? uchar(std::clamp((v - 16) * 255 / 219.0 + 0.5, 0.0, 255.0)) : uchar(v);
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const uchar* in = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = level[in[x]];
    }
    frame.unmap();
    return grey;
}

} // namespace

SilkFrameItem::SilkFrameItem(QQuickItem* parent)
    : QQuickItem(parent), m_sink(new QVideoSink(this)), m_mailbox(std::make_shared<Mailbox>(this))
{
    setFlag(ItemHasContents);
    // Queued when the player hands frames over on its own thread.
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &SilkFrameItem::take);
}

SilkFrameItem::~SilkFrameItem()
{
    m_mailbox->close();
}

void SilkFrameItem::setTint(SilkTint* tint)
{
    if (tint == m_tint)
        return;
    if (m_tint)
        disconnect(m_tint, nullptr, this, nullptr);
    m_tint = tint;
    // While the colours melt, the last frame is graded again at each step even when the video is
    // paused; a playing video's next frame shows them anyway.
    if (m_tint)
        connect(m_tint, &SilkTint::currentChanged, this, [this] {
            m_regrade = true;
            gradeNext();
        });
    Q_EMIT tintChanged();
}

void SilkFrameItem::setVeil(bool on)
{
    if (on == m_veil)
        return;
    m_veil = on;
    Q_EMIT finishChanged();
}

void SilkFrameItem::setVideoOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    Q_EMIT finishChanged();
}

void SilkFrameItem::setGradeWidth(double width)
{
    if (width == m_gradeWidth)
        return;
    m_gradeWidth = width;
    Q_EMIT finishChanged();
}

std::optional<SilkGrade::Finish> SilkFrameItem::finish() const
{
    if (!m_veil)
        return std::nullopt;
    return SilkGrade::Finish{float(m_opacity), 0.3f, 0.72f};
}

void SilkFrameItem::take(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return;
    m_waiting = frame;
    gradeNext();
}

void SilkFrameItem::gradeNext()
{
    if (m_busy)
        return;
    QVideoFrame frame = m_waiting.isValid() ? m_waiting : (m_regrade ? m_last : QVideoFrame());
    if (!frame.isValid())
        return;
    m_waiting = QVideoFrame();
    m_regrade = false;
    m_last = frame;
    m_busy = true;
    const SilkRamp ramp = m_tint ? m_tint->ramp() : SilkRamp{};
    const auto look = finish();
    const double width = m_gradeWidth;
    Mailbox::runThenPost<QImage>(
        *QThreadPool::globalInstance(), m_mailbox,
        [frame, ramp, look, width]() mutable { return SilkGrade::gradeImage(lumaOf(frame), ramp, look, width); },
        [this](QImage graded) {
            m_busy = false;
            if (!graded.isNull()) {
                m_picture = std::move(graded);
                m_newPicture = true;
                ++m_graded;
                update();
                Q_EMIT this->graded();
            }
            gradeNext();
        });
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
