/*
 * Judges a listing in batches and picks covers from it, for views that ask now and for warm-ups
 * that fill the memo ahead of them. Both ways go through pick(), whose step hands one batch to the
 * verdict source, waits for all its answers, sorts them into pictures and pages, and queues itself
 * again until it can finish. covers() and runWarm() store the outcome under the listing's paths. A
 * warm-up is governed by the timer, the current cancel token and the viewer count, which have to
 * change together.
 */
#include "Core/Covers/CoverPicker.h"

#include "Core/Thumbnails/ThumbnailCache.h"

#include <QPointer>
#include <QTimer>

namespace qm {

namespace {

class ThumbnailVerdicts : public CoverVerdicts {
public:
    void hasEmbeddedArtwork(const QString& path, QObject* context, std::function<void(bool)> answer) override
    {
        ThumbnailCache::shared().hasEmbeddedArtwork(path, context, std::move(answer));
    }
    void previewHasContent(const QString& path, double side, QObject* context,
                           std::function<void(bool)> answer) override
    {
        ThumbnailCache::shared().previewHasContent(path, side, context, std::move(answer));
    }
};

bool isCandidateKind(FileKind kind)
{
    return kind == FileKind::image || kind == FileKind::video || kind == FileKind::audio
           || kind == FileKind::document;
}

enum class Verdict { picture, page, none };

} // namespace

// One running choice: its items, how far it has come and what it found.
struct CoverPicker::Pick {
    // A copy, since the choice outlives the call that started it.
    QList<FileItem> items;
    CancelToken cancel;
    std::function<void(std::optional<Covers>)> done;
    qsizetype next = 0;
    // Counts previews wanted, including those refused once the budget is spent, so it can pass
    // previewBudget.
    int budgetUsed = 0;
    Covers pictures;
    Covers pages;
};

CoverPicker::CoverPicker(CoverVerdicts& verdicts, int warmDelayMs, QObject* parent)
    : QObject(parent), m_verdicts(verdicts)
{
    // Single shot, and started anew by each warm(), so a quick run of listings warms just the last
    // one.
    m_warmTimer = new QTimer(this);
    m_warmTimer->setSingleShot(true);
    m_warmTimer->setInterval(warmDelayMs);
    connect(m_warmTimer, &QTimer::timeout, this, [this] {
        const QList<FileItem> listing = m_warmListing;
        // The mixed list goes first, then one list per kind. Each is filled in listing order up to
        // candidateLimit.
        QList<QList<FileItem>> lists{candidates(listing)};
        for (FileKind kind : {FileKind::audio, FileKind::image, FileKind::video, FileKind::document}) {
            QList<FileItem> ofKind;
            for (const FileItem& item : listing) {
                if (item.kind == kind && ofKind.size() < candidateLimit)
                    ofKind.append(item);
            }
            lists.append(ofKind);
        }
        runWarm(std::move(lists), m_warming);
    });
}

CoverPicker::~CoverPicker()
{
    if (m_warming)
        m_warming->cancel();
}

CoverPicker& CoverPicker::shared()
{
    static ThumbnailVerdicts verdicts;
    static CoverPicker* picker = new CoverPicker(verdicts);   // lives as long as the process
    return *picker;
}

QList<FileItem> CoverPicker::candidates(const QList<FileItem>& listing)
{
    QList<FileItem> kept;
    for (const FileItem& item : listing) {
        if (kept.size() >= candidateLimit)
            break;
        if (item.isPackage || isCandidateKind(item.kind))
            kept.append(item);
    }
    return kept;
}

QStringList CoverPicker::memoKey(const QList<FileItem>& items)
{
    QStringList key;
    key.reserve(items.size());
    for (const FileItem& item : items)
        key.append(item.path);
    return key;
}

std::optional<CoverPicker::Covers> CoverPicker::remembered(const QList<FileItem>& items) const
{
    const auto it = m_memo.constFind(memoKey(items));
    return it == m_memo.cend() ? std::nullopt : std::optional<Covers>(*it);
}

void CoverPicker::remember(const QStringList& key, const Covers& covers)
{
    // Replacing a known key does not grow the memo, so it is emptied just for a new key.
    if (m_memo.size() >= memoLimit && !m_memo.contains(key))
        m_memo.clear();
    m_memo.insert(key, covers);
}

void CoverPicker::covers(const QList<FileItem>& items, QObject* context, std::function<void(Covers)> done)
{
    // A known listing is answered before covers() returns; callers must cope with both an
    // immediate and a later answer.
    if (const auto known = remembered(items)) {
        done(*known);
        return;
    }
    // A null context means the answer is wanted regardless; a context that has died since drops
    // the answer, though the choice is still remembered.
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    const QStringList key = memoKey(items);
    pick(items, makeCancelToken(), [this, key, guard, hasContext, done = std::move(done)](std::optional<Covers> chosen) {
        if (chosen)
            remember(key, *chosen);
        if (hasContext && !guard)
            return;
        done(chosen.value_or(Covers{}));
    });
}

void CoverPicker::pick(const QList<FileItem>& items, CancelToken cancel,
                       std::function<void(std::optional<Covers>)> done)
{
    auto state = std::make_shared<Pick>();
    state->items = items;
    state->cancel = std::move(cancel);
    state->done = std::move(done);

    // Judges the next batch; when every verdict of it is in, takes them in listing order.
    auto step = std::make_shared<std::function<void()>>();
    // The function is stored in the object it refers to, so a strong pointer here would keep it
    // alive forever.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [this, state, weakStep] {
        const auto finish = [state](bool cancelled) {
            // Moved out so that what the callback captured is released after the call, even while
            // state lives on.
            auto done = std::move(state->done);
            if (cancelled) {
                done(std::nullopt);
                return;
            }
            // Pages just fill the places pictures leave: two pictures and three pages make five,
            // cut to two pictures and two pages.
            Covers result = state->pictures + state->pages;
            if (result.size() > wanted)
                result.resize(wanted);
            done(result);
        };
        // Cancelling takes effect between batches; verdicts already asked for still have to come
        // in first.
        if (state->cancel->isCancelled()) {
            finish(true);
            return;
        }
        if (state->pictures.size() >= wanted || state->next >= state->items.size()) {
            finish(false);
            return;
        }
        // With 14 items the batches start at 0, 6 and 12 and hold 6, 6 and 2.
        const qsizetype start = state->next;
        const qsizetype count = std::min<qsizetype>(batchSize, state->items.size() - start);
        state->next = start + count;
        m_judged += count;
        auto verdicts = std::make_shared<QList<Verdict>>(count, Verdict::none);
        // Set to the full count before anything is asked, so answers given during the loop below
        // cannot settle the batch early.
        auto pending = std::make_shared<int>(int(count));
        // Whoever runs this step holds it, so the lock succeeds; settle then carries it on to the
        // next batch.
        const auto step = weakStep.lock();
        const auto settle = [this, state, verdicts, pending, start, count, step] {
            if (--*pending > 0)
                return;
            // Walks the items in listing order, whatever order the answers arrived in. Stopping at
            // four pictures may skip pages, which would find no place anyway.
            for (qsizetype i = 0; i < count && state->pictures.size() < wanted; ++i) {
                const Cover cover{state->items[start + i], (*verdicts)[i] == Verdict::page ? Style::page : Style::picture};
                if ((*verdicts)[i] == Verdict::picture)
                    state->pictures.append(cover);
                else if ((*verdicts)[i] == Verdict::page)
                    state->pages.append(cover);
            }
            // Next batch from the event loop, so a long listing never deepens the stack.
            QMetaObject::invokeMethod(this, [step] { (*step)(); }, Qt::QueuedConnection);
        };
        for (qsizetype i = 0; i < count; ++i) {
            const FileItem& item = state->items[start + i];
            const auto answer = [verdicts, i, settle](Verdict v) {
                (*verdicts)[i] = v;
                settle();
            };
            // A package counts as a picture without inspection and uses no preview budget.
            if (item.isPackage) {
                answer(Verdict::picture);
                continue;
            }
            // Audio is judged by its artwork alone and leaves the preview budget untouched.
            if (item.kind == FileKind::audio) {
                m_verdicts.hasEmbeddedArtwork(item.path, this, [answer](bool has) {
                    answer(has ? Verdict::picture : Verdict::none);
                });
                continue;
            }
            const bool mayInspect = state->budgetUsed < previewBudget;
            ++state->budgetUsed;
            const bool document = item.kind == FileKind::document;
            // Past the budget a document still serves as a page, while an image or video is passed
            // over.
            if (!mayInspect) {
                answer(document ? Verdict::page : Verdict::none);
                continue;
            }
            m_verdicts.previewHasContent(item.path, previewSide, this, [answer, document](bool has) {
                answer(has ? Verdict::picture : (document ? Verdict::page : Verdict::none));
            });
        }
    };
    // The chain keeps itself alive through the pending verdicts and queued calls.
    (*step)();
}

void CoverPicker::warm(const QList<FileItem>& listing)
{
    // Noted even without viewers, because showCovers() warms from it later.
    m_warmListing = listing;
    if (m_viewers == 0)
        return;   // no view shows covers: the first viewer warms this listing
    if (m_warming)
        m_warming->cancel();
    // A fresh token per warm-up, since a cancelled one stays with the run it stopped.
    m_warming = makeCancelToken();
    m_warmTimer->start();
}

bool CoverPicker::isWarming() const
{
    // After a complete run the token is still uncancelled; the emptied m_warmListing is what tells
    // that nothing is left to do.
    return m_viewers > 0
           && (m_warmTimer->isActive() || (m_warming && !m_warming->isCancelled() && !m_warmListing.isEmpty()));
}

CoverPicker::Viewer CoverPicker::showCovers()
{
    // Just the step from no viewer to one starts a warm-up; further viewers share it.
    if (m_viewers++ == 0 && !m_warmListing.isEmpty()) {
        if (m_warming)
            m_warming->cancel();
        m_warming = makeCancelToken();
        m_warmTimer->start();
    }
    QPointer<CoverPicker> self(this);
    // The pointer is null, so a Viewer tests false; what matters is the deleter, which runs when
    // the last copy goes. The guard lets a Viewer outlive the picker.
    return Viewer(nullptr, [self](void*) {
        if (self)
            self->viewerLeft();
    });
}

void CoverPicker::viewerLeft()
{
    if (--m_viewers > 0)
        return;
    m_warmTimer->stop();
    if (m_warming)
        m_warming->cancel();
}

void CoverPicker::runWarm(QList<QList<FileItem>> lists, CancelToken cancel)
{
    // Empty lists and those already in the memo need no judging, so a repeated warm-up can end at
    // once.
    while (!lists.isEmpty() && (lists.first().isEmpty() || remembered(lists.first())))
        lists.removeFirst();
    if (cancel->isCancelled())
        return;
    if (lists.isEmpty()) {
        // Just the current warm-up may clear the listing; an older one would wipe the listing
        // noted after it.
        if (cancel == m_warming)
            m_warmListing.clear();
        Q_EMIT warmed();
        return;
    }
    const QList<FileItem> items = lists.takeFirst();
    // Goes on to the remaining lists one at a time; a cancelled choice ends the chain without
    // remembering anything or emitting warmed().
    pick(items, cancel, [this, items, lists = std::move(lists), cancel](std::optional<Covers> chosen) mutable {
        if (!chosen)
            return;
        remember(memoKey(items), *chosen);
        runWarm(std::move(lists), cancel);
    });
}

} // namespace qm

#include "moc_CoverPicker.cpp"
