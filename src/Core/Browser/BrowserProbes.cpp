// The browser's media probes and thumbnail warm-ups: which records get their media facts and which
// rows their thumbnails, in which order and how many at once. Main thread; the probes run in the
// media prober and the speculative listings on the thread pool.
#include "Core/Browser/Browser.h"

#include "Core/Browser/ObservedValue.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace qm {

// Orders the rows from first to last by distance from the visible rows, nearest first, with rows
// on the side being scrolled away from counted three times as far. Visible rows have distance 0
// and lead. With rows 10 to 20 visible and a downward scroll, row 22 weighs 2 and row 9 weighs 3,
// so 22 comes before 9.
QList<int> Browser::byRowPriority(int first, int last, const ViewportBand& band)
{
    struct Ranked {
        int row;
        qint64 weight;
    };
    QList<Ranked> ranked;
    for (int i = first; i <= last; ++i) {
        qint64 distance = 0;
        bool above = false;
        if (i < band.visibleFirst) {
            distance = band.visibleFirst - i;
            above = true;
        } else if (i > band.visibleLast) {
            distance = i - band.visibleLast;
        }
        // Direction 0 takes the same branch as a downward scroll, so before any scrolling the rows
        // above are the ones that weigh triple.
        const bool behind = band.direction < 0 ? (!above && distance > 0) : above;
        ranked.append({i, behind ? distance * 3 : distance});
    }
    // The sort must be stable: rows of equal weight keep ascending order, so the visible rows, all
    // of weight 0, are handled from top to bottom.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.weight < b.weight; });
    QList<int> rows;
    rows.reserve(ranked.size());
    for (const Ranked& r : std::as_const(ranked))
        rows.append(r.row);
    return rows;
}

// True only for an audio or video record without facts whose path has neither been answered nor is
// being probed. The answered check keeps a file that yielded no facts from being probed again on
// every pump.
bool Browser::wants(const FileItem& item) const
{
    return (item.kind == FileKind::audio || item.kind == FileKind::video) && !item.media.has_value()
           && !m_probed.contains(item.path) && !m_probing.contains(item.path);
}

void Browser::setProbed(const QSet<QString>& probed) { storeObserved(this, m_probed, probed, &Browser::probedChanged); }

// Fills the free probe slots, first from the viewport band and then from the queue that
// ensureMetadata builds. Each answer calls it again, so a finished probe makes room for the next
// one without a timer.
void Browser::pumpProbes()
{
    if (m_probing.size() >= probeLimit)
        return;
    int slots = probeLimit - int(m_probing.size());

    const ViewportBand& b = m_band;
    // The band's last row may lie past the end of the current list, so it is clamped before it is
    // used as an index.
    const int last = std::min(b.last, int(m_visibleItems.size()) - 1);
    if (b.visibleLast >= b.visibleFirst && !m_visibleItems.isEmpty() && last >= b.first) {
        for (int row : byRowPriority(std::max(0, b.first), last, b)) {
            const FileItem& item = m_visibleItems.at(row);
            if (!wants(item))
                continue;
            // A slot is spent only when a probe really started. Returning here leaves m_requested
            // as it is, so the queued requests wait for a later pump.
            if (startProbe(item) && --slots == 0)
                return;
        }
    }

    // The queue is rebuilt in its old order: requests that found no slot stay, and started ones
    // leave.
    QStringList kept;
    for (const QString& path : std::as_const(m_requested)) {
        if (slots == 0) {
            kept.append(path);
            continue;
        }
        // A request whose row is no longer shown, or whose facts have meanwhile been found or
        // asked for, is dropped for good.
        const std::optional<int> at = visibleRow(path);
        if (!at || !wants(m_visibleItems.at(*at)))
            continue;
        if (startProbe(m_visibleItems.at(*at)))
            --slots;
        else
            kept.append(path);
    }
    m_requested = kept;
}

// Returns true when the path was newly put in flight, which is what the caller counts against its
// slots.
bool Browser::startProbe(const FileItem& item)
{
    if (m_probing.contains(item.path))
        return false;
    // Entered before the prober is called, so that wants() refuses this path until markProbed
    // takes it out again.
    m_probing.insert(item.path);
    const QString path = item.path;
    // The folder at the start of the probe, compared with the current one when the answer arrives.
    const QString started = m_location;
    // An answer joins the probed set in place: the set grows with every playable row scrolled past,
    // and a copy of it per answer made each frame of a long scroll dearer than the last.
    const auto markProbed = [](Browser& browser, const QString& answered) {
        browser.m_probing.remove(answered);
        if (browser.m_probed.contains(answered))
            return;
        browser.m_probed.insert(answered);
        Q_EMIT browser.probedChanged();
    };
    if (!m_services.probeMedia) {
        // No prober: the record is answered with nothing, once, as a file that is not media would be.
        m_mailbox->post([this, path, markProbed] {
            markProbed(*this, path);
            pumpProbes();
        });
        return true;
    }
    // The probe can outlive the browser, so the answer checks this guarded pointer before touching
    // anything.
    QPointer<Browser> self(this);
    m_services.probeMedia(path, item.kind, item.kind == FileKind::audio,
                          [self, path, started, markProbed](std::optional<MediaInfo> info) {
                              if (!self)
                                  return;
                              markProbed(*self, path);
                              // Facts that arrive after a move to another folder are not applied,
                              // except in the favorites view. The slot is released either way.
                              if (info && (self->m_location == started || self->isFavoritesView()))
                                  self->applyMedia(path, *info);
                              self->pumpProbes();
                          });
    return true;
}

// Queues one record for probing, whether or not it lies in the viewport band, and pumps at once.
// Band rows still go first.
void Browser::ensureMetadata(const FileItem& item)
{
    if (!item.kind.isPlayable() || item.media || m_probed.contains(item.path) || m_probing.contains(item.path))
        return;
    if (!m_requested.contains(item.path)) {
        m_requested.append(item.path);
        // Over the limit the oldest requests are cut from the front, so the latest ones survive.
        if (m_requested.size() > requestLimit)
            m_requested.erase(m_requested.begin(), m_requested.begin() + (m_requested.size() - requestLimit));
    }
    pumpProbes();
}

void Browser::reanalyzeBPM(const FileItem& item)
{
    QPointer<Browser> self(this);
    // The function is copied here so that the pool thread does not read m_services.
    const auto analyze = m_services.analyzeTempo;
    Mailbox::runThenPost<std::optional<QPair<double, double>>>(
        workPool(), m_mailbox,
        [item, analyze] { return analyze ? analyze(item.path) : std::nullopt; },
        [self, item](std::optional<QPair<double, double>> result) {
            if (!self)
                return;
            MediaInfo facts = item.media ? *item.media : MediaInfo{};
            // Set even when the analysis gave nothing; in that case a tempo already in the facts
            // stays.
            facts.bpmAnalysed = true;
            if (result) {
                const double bpm = result->first;
                // Only a tempo strictly between 0 and 1000 is kept: 128 is stored, while 0, 1000
                // and NaN clear the field.
                facts.bpm = bpm > 0 && bpm < 1000 && std::isfinite(bpm) ? std::optional<double>(bpm) : std::nullopt;
                facts.bpmIsEstimated = true;
            }
            self->applyMedia(item.path, facts);
        });
}

// Forgets all probe state and cancels both warm-ups. Probes already running are not stopped; their
// answers still meet the folder check in startProbe.
void Browser::resetProbes()
{
    setProbed({});
    m_probing.clear();
    m_requested.clear();
    for (CancelToken* token : {&m_warmTask, &m_openingWarm})
        if (*token)
            std::exchange(*token, nullptr)->cancel();
}

void Browser::warmThumbnails(const ViewportBand& b)
{
    // Cancelled before the checks below, so the old warm-up ends even when previews are off or the
    // band is empty and no new one starts.
    if (m_warmTask)
        std::exchange(m_warmTask, nullptr)->cancel();
    if (!m_settingsSource().generatePreviews || !m_services.startWarm)
        return;
    const int last = std::min(b.last, int(m_visibleItems.size()) - 1);
    if (b.visibleLast < b.visibleFirst || last < b.first)
        return;
    QList<FileItem> rows;
    for (int row : byRowPriority(std::max(0, b.first), last, b))
        rows.append(m_visibleItems.at(row));
    m_warmTask = m_services.startWarm(rows, warmSides(), int(rows.size()));
}

void Browser::warmOpening(const QList<FileItem>& rows)
{
    // The opening warm-up has its own token, so a band change in warmThumbnails does not cancel
    // it.
    if (m_openingWarm)
        std::exchange(m_openingWarm, nullptr)->cancel();
    if (m_services.startWarm)
        m_openingWarm = m_services.startWarm(rows.mid(0, openingWarmRows), warmSides(), openingWarmDraw);
}

// The speculative chain tests its token before each step and after each listing, so a listing
// under way runs to its end but its rows are discarded.
void Browser::cancelPrewarm()
{
    if (m_speculation)
        std::exchange(m_speculation, nullptr)->cancel();
}

void Browser::prewarm(const QStringList& folders, int draw, std::chrono::milliseconds patience)
{
    if (!m_settingsSource().generatePreviews || isFavoritesView())
        return;
    const auto now = std::chrono::steady_clock::now();
    QStringList candidates;
    for (const QString& folder : folders) {
        if (folder == m_location)
            continue;
        const auto at = m_speculated.constFind(folder);
        // A folder listed within prewarmInterval is skipped; one never listed, or listed longer
        // ago, qualifies.
        if (at == m_speculated.constEnd() || now - *at > prewarmInterval)
            candidates.append(folder);
    }
    // Returning before cancelPrewarm lets a chain already running continue when this call has
    // nothing to add.
    if (candidates.isEmpty())
        return;
    cancelPrewarm();
    const CancelToken token = makeCancelToken();
    m_speculation = token;
    // Arrangement and sizes are taken once on the main thread, so the whole chain uses the same
    // values and the worker reads no browser state.
    const Arrangement plan = currentArrangement();
    const QList<int> sides = warmSides();
    const auto mayPersist = m_services.mayPersistThumbnails;

    // One folder at a time: list its first rows on the pool, then warm them, then the next folder. The
    // step knows itself only weakly: whoever is about to call it (the patience timer, then each
    // listing's answer) holds it, so a timer or an answer that is dropped unrun (the browser gone, its
    // mailbox closed) frees the step and all it captured.
    using Step = std::function<void(int)>;
    auto step = std::make_shared<Step>();
    *step = [this, token, candidates, plan, sides, draw, mayPersist, self = std::weak_ptr<Step>(step)](int index) {
        const std::shared_ptr<Step> next = self.lock();
        if (!next || token->isCancelled() || index >= candidates.size())
            return;
        const QString folder = candidates[index];
        Mailbox::runThenPost<QList<FileItem>>(
            workPool(), m_mailbox,
            [folder, plan, mayPersist] { return Arranging::firstRows(folder, plan, prewarmRows, mayPersist); },
            [this, token, folder, next, index, sides, draw](QList<FileItem> rows) {
                if (token->isCancelled())
                    return;
                // Stamped only once the listing has answered, so a folder whose turn was cancelled
                // can be tried again. An empty folder is stamped too.
                m_speculated.insert(folder, std::chrono::steady_clock::now());
                if (m_services.startWarm && !rows.isEmpty())
                    m_services.startWarm(rows, sides, draw);
                (*next)(index + 1);
            });
    };
    // The wait lets a short-lived interest be cancelled before any folder is read.
    QTimer::singleShot(patience, this, [token, step] {
        if (!token->isCancelled())
            (*step)(0);
    });
}

} // namespace qm
