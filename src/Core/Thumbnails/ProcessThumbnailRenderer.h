#pragma once

// Renders thumbnails in helper processes ("quillmoor-thumbnailer"), so that a decoder that crashes
// or hangs on a hostile file takes down only its helper: the cache gets "none", the helper is
// replaced, and the window goes on. Helpers are started on demand (at most `maxHelpers`), reused for
// many files, niced, and given an address-space limit; a helper that does not answer within
// `budgetSeconds`, or whose request was cancelled (the cache's time limit passed), is killed. A
// helper left without work for `idleSeconds` is told to end (its input is closed), so that no helper
// stays resident while nothing is shown; the next request starts one again.
//
// Thread: render() and everything else on the main thread (the helpers are QProcess objects there);
// `done` is called on the main thread. When the helper program cannot be found or started, the
// request is rendered in this process by SystemThumbnailRenderer instead.
//
// Wire format on the helper's standard input and output (native byte order, same machine):
//   request:  int32 pixelSide, int32 byte length, the path's bytes (file-system encoding)
//   answer:   int32 width, int32 height, int32 bytes per line, int32 alpha (0 or 1), then
//             height × bytes-per-line bytes of 32-bit pixels (ARGB32 premultiplied with alpha, RGB32
//             without); a width of 0 means no picture.

#include "Core/Thumbnails/ThumbnailRenderer.h"

#include <QObject>
#include <QString>

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

class QProcess;
class QTimer;

namespace qm {

class ProcessThumbnailRenderer : public QObject, public ThumbnailRenderer {
    Q_OBJECT
public:
    static constexpr int kMaxHelpers = 16;
    static constexpr double kBudget = 10.0;
    static constexpr double kIdle = 30.0;

    explicit ProcessThumbnailRenderer(QString helperPath, int maxHelpers = kMaxHelpers, double budgetSeconds = kBudget,
                                      double idleSeconds = kIdle);
    ~ProcessThumbnailRenderer() override;

    void render(const QString& path, int pixelSide, CancelToken cancel, Done done) override;
    bool mayRender(const QString& path, qint64 size) const override
    {
        return SystemThumbnailRenderer::decodes(path, size);
    }

    // The installed helper next to the program (bin/ or ../libexec/quillmoor/); empty when none.
    static QString findHelper();
    // The helper's side: answers requests from `in` until it closes. Returns the exit status.
    static int serve(std::FILE* in, std::FILE* out);

    int helperCount() const { return int(m_helpers.size()); }
    int helpersStarted() const { return m_started; }
    // The process ids of the helpers running for this renderer, idle ones included.
    std::vector<qint64> helperProcessIds() const;

private:
    struct Job {
        QString path;
        int pixels = 0;
        CancelToken cancel;
        Done done;
    };
    struct Helper;

    void dispatch();
    void start(Helper& helper, Job job);
    void readAnswer(Helper* helper);
    void finish(Helper* helper, QImage image, bool keep);
    void renderInProcess(Job job);
    void retire(Helper* helper);

    QString m_helperPath;
    int m_maxHelpers;
    double m_budget;
    double m_idle;
    bool m_helperBroken = false;
    int m_started = 0;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::deque<Job> m_queue;
    std::unique_ptr<SystemThumbnailRenderer> m_fallback;
};

} // namespace qm
