#pragma once

// The palette's live file-name search: the names of files and folders whose folded name holds the
// typed text, from the storage index's name table (and a bounded walk of a browsed folder outside
// its roots), published as at most 30 ranked hits. Typing is debounced (0.18 s); a start, and every
// change of the table while a term is live, leads to one collection 0.06 s later, which runs the
// lookup on the pool and publishes its hits on the main thread, unless a newer term or collection
// came meanwhile (a generation number drops the stale one). Old hits stay until the first
// collection of a new term; each published list is tagged with its term, so `hitsFor` never hands
// old hits to a new query.
//
// Main thread (the lookup runs on the work pool with a cancel token). Nothing fails: a lookup
// that finds nothing, or no lookup at all, publishes no hits.

#include "Core/Palette/PaletteCatalogue.h"
#include "Platform/CancelToken.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace qm {

class Mailbox;

class FileNameSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    // Runs on a worker: the hits for a trimmed term (ranked, 30 at most); `scope` is what `scope()`
    // answered on the main thread when the collection started (the browsed folder).
    using Lookup = std::function<QList<PaletteFileHit>(const QString& term, const QString& scope, const CancelToken& token)>;

    static constexpr std::chrono::milliseconds debounce{180};
    static constexpr std::chrono::milliseconds collectDelay{60};

    explicit FileNameSearch(QObject* parent = nullptr);
    ~FileNameSearch() override;
    static FileNameSearch& shared();

    void setLookup(Lookup lookup, std::function<QString()> scope = {})
    {
        m_lookup = std::move(lookup);
        m_scope = std::move(scope);
    }

    // The palette's text changed: trimmed; the same term does nothing; under two characters stops.
    void search(const QString& text);
    void stop();
    // The table behind the lookup changed: a live term collects again.
    void refresh();

    const QString& term() const { return m_term; }
    const QList<PaletteFileHit>& hits() const { return m_hits; }
    // The hits when they were collected for `text` (trimmed), else none.
    QList<PaletteFileHit> hitsFor(const QString& text) const;
    bool isRunning() const { return m_isRunning; }

Q_SIGNALS:
    void hitsChanged();
    void isRunningChanged();

private:
    void scheduleCollect();
    void collect();
    void setRunning(bool running);

    Lookup m_lookup;
    std::function<QString()> m_scope;
    QString m_term;
    QString m_hitsTerm;
    QList<PaletteFileHit> m_hits;
    bool m_isRunning = false;
    QTimer m_pending;
    QTimer m_collecting;
    quint64 m_generation = 0;
    CancelToken m_token;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
