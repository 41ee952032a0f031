/*
 * Turns typed text into a published hit list through two timers and a pool worker. search() starts
 * m_pending, whose timeout starts m_collecting, whose timeout runs collect(); the answer returns
 * through the mailbox. m_term is the text wanted now, while m_hitsTerm is the text m_hits belongs
 * to, and the two differ while a new term waits for its hits.
 */
#include "Core/Palette/FileNameSearch.h"

#include "Core/Palette/PaletteText.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QThreadPool>

namespace qm {

FileNameSearch::FileNameSearch(QObject* parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(debounce);
    connect(&m_pending, &QTimer::timeout, this, &FileNameSearch::scheduleCollect);
    m_collecting.setSingleShot(true);
    m_collecting.setInterval(collectDelay);
    connect(&m_collecting, &QTimer::timeout, this, &FileNameSearch::collect);
}

FileNameSearch::~FileNameSearch()
{
    // The reply lambda captures `this`, so the mailbox is closed before the object goes;
    // cancelling then asks a running lookup to end early.
    m_mailbox->close();
    if (m_token)
        m_token->cancel();
}

FileNameSearch& FileNameSearch::shared()
{
    static FileNameSearch* search = new FileNameSearch;
    return *search;
}

void FileNameSearch::search(const QString& text)
{
    const QString term = PaletteText::trimmed(text);
    if (term == m_term)
        return;
    m_term = term;
    m_pending.stop();
    if (term.size() < 2) {
        stop();
        return;
    }
    // Set before the debounce ends, so the wait already counts as running.
    setRunning(true);
    m_pending.start();
}

void FileNameSearch::stop()
{
    m_pending.stop();
    m_collecting.stop();
    m_term.clear();
    // Cancelling is not enough, as a lookup may have finished with its reply under way; the new
    // number makes that reply stale.
    ++m_generation;
    if (m_token)
        m_token->cancel();
    m_token.reset();
    m_hitsTerm.clear();
    if (!m_hits.isEmpty()) {
        m_hits.clear();
        Q_EMIT hitsChanged();
    }
    setRunning(false);
}

void FileNameSearch::refresh()
{
    // While the debounce is still waiting, a collection is coming anyway.
    if (m_term.size() >= 2 && !m_pending.isActive())
        scheduleCollect();
}

QList<PaletteFileHit> FileNameSearch::hitsFor(const QString& text) const
{
    return !m_hitsTerm.isEmpty() && PaletteText::trimmed(text) == m_hitsTerm ? m_hits : QList<PaletteFileHit>();
}

void FileNameSearch::scheduleCollect()
{
    m_collecting.start();   // a burst of changes leads to one collection
}

void FileNameSearch::collect()
{
    if (m_term.size() < 2)
        return;
    if (m_token)
        m_token->cancel();
    m_token = makeCancelToken();
    const quint64 generation = ++m_generation;
    const QString term = m_term;
    if (!m_lookup) {
        m_hitsTerm = term;
        m_hits.clear();
        Q_EMIT hitsChanged();
        setRunning(false);
        return;
    }
    Mailbox::runThenPost<QList<PaletteFileHit>>(
        workPool(), m_mailbox,
        [lookup = m_lookup, term, scope = m_scope ? m_scope() : QString(), token = m_token] { return lookup(term, scope, token); },
        [this, generation, term](QList<PaletteFileHit> hits) {
            if (generation != m_generation)
                return;
            const bool changed = hits != m_hits || term != m_hitsTerm;
            m_hitsTerm = term;
            m_hits = std::move(hits);
            if (changed)
                Q_EMIT hitsChanged();
            // search() leaves the generation alone, so this reply can arrive while a newer term is
            // in its debounce. The state then stays running instead of flickering off and on.
            setRunning(m_pending.isActive());
        });
}

void FileNameSearch::setRunning(bool running)
{
    if (running == m_isRunning)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

} // namespace qm

#include "moc_FileNameSearch.cpp"
