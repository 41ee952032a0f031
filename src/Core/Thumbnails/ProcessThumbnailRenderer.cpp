/*
 * Renders thumbnails in child processes, so that a decoder that crashes or hangs costs a helper
 * and not the program. render() queues a job, dispatch() gives it to an idle or new helper,
 * start() writes the request, readAnswer() gathers the reply, and finish() hands over the image
 * and dispatches again. serve() is the loop at the other end of the pipe, and both ends must agree
 * on the byte layout. Once a helper fails to start, new jobs are rendered in this process. The
 * parent side is driven by signals and timers, so it needs a running event loop.
 */
#include "Core/Thumbnails/ProcessThumbnailRenderer.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <cstring>
#include <optional>

namespace qm {

namespace {

// Bounds the requested size and the pictures in both directions, which caps one answer's pixels at
// 8192 × 8192 × 4 bytes, or 256 MiB.
constexpr int kLargestSide = 8192;
constexpr qint32 kLongestPath = 64 * 1024;
// Size of the answer's header, four qint32 values; it must match the arrays in readAnswer() and
// serve().
constexpr qsizetype kHeader = 16;
// A cancelled or overdue job is noticed at the next poll, so up to about this much late.
constexpr int kPollMs = 100;
const QString kHelperName = QStringLiteral("quillmoor-thumbnailer");

bool readAll(std::FILE* in, void* data, size_t size)
{
    return size == 0 || std::fread(data, 1, size, in) == size;
}

bool writeAll(std::FILE* out, const void* data, size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, out) == size;
}

} // namespace

// One child process and the job it is working on. An empty job marks the helper as free for
// dispatch(). Both timers are children of the process object and are deleted with it.
struct ProcessThumbnailRenderer::Helper {
    QProcess* process = nullptr;
    QTimer* timer = nullptr;
    QTimer* idle = nullptr;   // runs while the helper has no job
    std::optional<Job> job;
    QByteArray buffer;
    std::chrono::steady_clock::time_point deadline;
};

ProcessThumbnailRenderer::ProcessThumbnailRenderer(QString helperPath, int maxHelpers, double budgetSeconds,
                                                   double idleSeconds)
    : m_helperPath(std::move(helperPath)), m_maxHelpers(std::max(1, maxHelpers)), m_budget(budgetSeconds),
      m_idle(idleSeconds)
{
}

std::vector<qint64> ProcessThumbnailRenderer::helperProcessIds() const
{
    std::vector<qint64> ids;
    for (const auto& helper : m_helpers)
        if (helper->process->processId() > 0)
            ids.push_back(helper->process->processId());
    return ids;
}

ProcessThumbnailRenderer::~ProcessThumbnailRenderer()
{
    // Disconnecting comes first, so that the end of a process does not call finish() on an object
    // being destroyed. A helper that ignores the closed input is killed after a second.
    for (auto& helper : m_helpers) {
        helper->process->disconnect(this);
        helper->process->closeWriteChannel(); // the helper ends at the end of its input
        if (!helper->process->waitForFinished(1000))
            helper->process->kill();
        helper->process->waitForFinished(1000);
        delete helper->process;
    }
}

QString ProcessThumbnailRenderer::findHelper()
{
    return Paths::helperProgram(kHelperName);
}

void ProcessThumbnailRenderer::render(const QString& path, int pixelSide, CancelToken cancel, Done done)
{
    Job job{path, pixelSide, std::move(cancel), std::move(done)};
    if (m_helperBroken || m_helperPath.isEmpty()) {
        renderInProcess(std::move(job));
        return;
    }
    m_queue.push_back(std::move(job));
    dispatch();
}

void ProcessThumbnailRenderer::renderInProcess(Job job)
{
    if (!m_fallback)
        m_fallback = std::make_unique<SystemThumbnailRenderer>();
    m_fallback->render(job.path, job.pixels, std::move(job.cancel), std::move(job.done));
}

// Hands out queued jobs until the queue is empty or no helper is free. An idle helper is
// preferred, and a new one is started only below the limit.
void ProcessThumbnailRenderer::dispatch()
{
    while (!m_queue.empty()) {
        Job& front = m_queue.front();
        if (front.cancel && front.cancel->isCancelled()) {
            // The job is taken off the queue before its callback runs, because the callback may
            // call render() and so re-enter this method.
            Job job = std::move(front);
            m_queue.pop_front();
            job.done(QImage());
            continue;
        }
        Helper* idle = nullptr;
        for (auto& helper : m_helpers)
            if (!helper->job) {
                idle = helper.get();
                break;
            }
        if (!idle && int(m_helpers.size()) < m_maxHelpers) {
            auto helper = std::make_unique<Helper>();
            helper->process = new QProcess(this);
            helper->timer = new QTimer(helper->process);
            helper->timer->setInterval(kPollMs);
            helper->idle = new QTimer(helper->process);
            helper->idle->setSingleShot(true);
            helper->idle->setInterval(std::chrono::milliseconds(qint64(m_idle * 1000)));
            Helper* raw = helper.get();
            connect(helper->idle, &QTimer::timeout, this, [this, raw] { retire(raw); });
            // Error output is discarded; otherwise QProcess would collect it in memory, as nothing
            // here reads it.
            helper->process->setStandardErrorFile(QProcess::nullDevice());
            connect(helper->process, &QProcess::readyReadStandardOutput, this, [this, raw] { readAnswer(raw); });
            connect(helper->process, &QProcess::finished, this, [this, raw] { finish(raw, QImage(), false); });
            // A failed start does not emit finished, so it has to be caught here.
            connect(helper->process, &QProcess::errorOccurred, this, [this, raw](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    m_helperBroken = true;
                finish(raw, QImage(), false);
            });
            // A helper past its budget, or whose caller gave up, is stopped.
            connect(helper->timer, &QTimer::timeout, this, [this, raw] {
                const bool cancelled = raw->job && raw->job->cancel && raw->job->cancel->isCancelled();
                if (cancelled || std::chrono::steady_clock::now() >= raw->deadline)
                    finish(raw, QImage(), false);
            });
            helper->process->start(m_helperPath, {});
            ++m_started;
            m_helpers.push_back(std::move(helper));
            idle = raw;
            // A start can fail inside start() itself, before the helper is in the list and while
            // finish() cannot find it. The job is still queued then and is rendered in process
            // below.
            if (m_helperBroken)
                break;
        }
        // The limit is reached and all helpers are busy; finish() calls dispatch() again when one
        // is done.
        if (!idle)
            return;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        start(*idle, std::move(job));
    }
    if (m_helperBroken)
        while (!m_queue.empty()) {
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            renderInProcess(std::move(job));
        }
}

void ProcessThumbnailRenderer::start(Helper& helper, Job job)
{
    const QByteArray path = NativePath::encode(job.path);
    // The request is the pixel size and path length as two native-endian qint32 values, then the
    // path's bytes. A 20-byte path makes 28 bytes.
    QByteArray request(8, '\0');
    const qint32 header[2] = {qint32(job.pixels), qint32(path.size())};
    std::memcpy(request.data(), header, sizeof header);
    request.append(path);
    helper.job = std::move(job);
    // Without this the idle timeout could fire during the job.
    helper.idle->stop();
    helper.buffer.clear();
    helper.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(m_budget * 1000));
    helper.timer->start();
    helper.process->write(request);
}

void ProcessThumbnailRenderer::readAnswer(Helper* helper)
{
    // An answer may arrive in several pieces, so bytes are collected until the header and then all
    // rows are there.
    helper->buffer.append(helper->process->readAllStandardOutput());
    if (!helper->job || helper->buffer.size() < kHeader)
        return;
    qint32 header[4];
    std::memcpy(header, helper->buffer.constData(), sizeof header);
    const auto [width, height, stride, alpha] = header;
    // Zero width is the helper's regular report that it has no picture, so the helper is kept
    // unless extra bytes follow.
    if (width == 0) {
        finish(helper, QImage(), helper->buffer.size() == kHeader);
        return;
    }
    // Anything but a sane picture is a helper gone wrong: it is replaced.
    if (width < 0 || height <= 0 || width > kLargestSide || height > kLargestSide || stride != width * 4) {
        finish(helper, QImage(), false);
        return;
    }
    // A 256 × 192 picture has a stride of 1024 and needs 16 + 192 × 1024 = 196624 bytes.
    const qsizetype needed = kHeader + qsizetype(height) * stride;
    if (helper->buffer.size() < needed)
        return;
    // Opaque pictures stay without an alpha channel, so the disk tier keeps them as JPEG.
    QImage image(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), helper->buffer.constData() + kHeader + qsizetype(y) * stride, size_t(stride));
    // Bytes beyond the answer mean the stream is out of step with the requests, so the helper is
    // replaced.
    finish(helper, std::move(image), helper->buffer.size() == needed);
}

// Ends the helper's current job, if any, and either keeps the helper or stops it. A helper no
// longer in the list was dealt with earlier, and the call does nothing.
void ProcessThumbnailRenderer::finish(Helper* helper, QImage image, bool keep)
{
    const auto it = std::find_if(m_helpers.begin(), m_helpers.end(), [helper](const auto& h) { return h.get() == helper; });
    if (it == m_helpers.end())
        return;
    // The job is moved out first because the helper may be destroyed below, and its callback runs
    // only after the list is consistent again.
    std::optional<Job> job = std::move(helper->job);
    helper->job.reset();
    helper->buffer.clear();
    helper->timer->stop();
    if (!keep) {
        std::unique_ptr<Helper> gone = std::move(*it);
        m_helpers.erase(it);
        gone->process->disconnect(this);
        gone->process->kill();
        gone->process->waitForFinished(1000);
        // This may run inside one of the process's own signals, so the object is deleted later and
        // not here.
        gone->process->deleteLater();
    } else {
        helper->idle->start();   // a helper left idle ends after a while
    }
    if (job && m_helperBroken) {
        renderInProcess(std::move(*job)); // the helper could not be started at all
        job.reset();
    }
    if (job)
        job->done(std::move(image));
    dispatch();
}

void ProcessThumbnailRenderer::retire(Helper* helper)
{
    const auto it = std::find_if(m_helpers.begin(), m_helpers.end(), [helper](const auto& h) { return h.get() == helper; });
    // The list is checked before the job is read, since the pointer may only be followed while the
    // list still owns the helper.
    if (it == m_helpers.end() || helper->job)
        return;
    std::unique_ptr<Helper> gone = std::move(*it);
    m_helpers.erase(it);
    QProcess* process = gone->process;
    process->disconnect(this);
    gone->timer->stop();
    // The helper ends at the end of its input; one that does not within a second is stopped.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // The process is the timer's context object, so the shot is dropped if the process has already
    // ended and been deleted.
    QTimer::singleShot(1000, process, [process] {
        process->kill();
        process->waitForFinished(1000);
        process->deleteLater();
    });
    process->closeWriteChannel();
}

// Answers requests one after another until no further header can be read, then returns 0. A
// malformed request gives 2 and a failed write gives 1.
int ProcessThumbnailRenderer::serve(std::FILE* in, std::FILE* out)
{
    const CancelToken never = makeCancelToken();
    for (;;) {
        qint32 header[2];
        if (!readAll(in, header, sizeof header))
            return 0;
        const auto [pixels, length] = header;
        // Checked before the length is used to allocate the path.
        if (pixels <= 0 || pixels > kLargestSide || length <= 0 || length > kLongestPath)
            return 2;
        QByteArray path(length, Qt::Uninitialized);
        if (!readAll(in, path.data(), size_t(length)))
            return 2;
        QImage image = SystemThumbnailRenderer::renderNow(NativePath::decode(path), pixels, never);
        // The parent rejects larger pictures and replaces the helper, so these are reported as no
        // picture.
        if (!image.isNull() && (image.width() > kLargestSide || image.height() > kLargestSide))
            image = {};
        const bool alpha = image.hasAlphaChannel();
        // Both formats take four bytes per pixel, which makes the stride in the header true. A
        // null image sends a header of zeros and no rows.
        if (!image.isNull())
            image = image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        const qint32 answer[4] = {qint32(image.width()), qint32(image.height()), qint32(image.width() * 4), alpha ? 1 : 0};
        if (!writeAll(out, answer, sizeof answer))
            return 1;
        for (int y = 0; y < image.height(); ++y)
            if (!writeAll(out, image.constScanLine(y), size_t(image.width()) * 4))
                return 1;
        // Without the flush the answer could stay in the stdio buffer while the parent waits for
        // it.
        if (std::fflush(out) != 0)
            return 1;
    }
}

} // namespace qm

#include "moc_ProcessThumbnailRenderer.cpp"
