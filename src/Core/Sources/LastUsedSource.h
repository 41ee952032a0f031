#pragma once

#include "Core/Index/IndexRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace qm {

// A large file whose last-used date the dashboard wants.
struct LastUsedCandidate {
    QString path;
    Instant modified = distantPast;
    QString volume;   // the volume identifier
    bool operator==(const LastUsedCandidate&) const = default;
};

// What the source coordinator needs of the store of last-used dates. Every callback is called once,
// on the main thread; the store runs one call at a time.
class LastUsedSource {
public:
    using Dates = QHash<QString, Instant>;   // path -> last-used date

    virtual ~LastUsedSource() = default;
    // The records that have a last-used date (loading the stored file first if needed).
    virtual void knownDates(std::function<void(Dates)> done) = 0;
    // Brings the records of `candidates` up to date; with `prune`, drops records of other paths.
    virtual void refresh(const QList<LastUsedCandidate>& candidates, bool prune, std::function<void()> done) = 0;
    // How many of `candidates` have a current answer, and how many there are.
    virtual void coverage(const QList<LastUsedCandidate>& candidates, std::function<void(int checked, int total)> done) = 0;
    // Forgets every record.
    virtual void clear(std::function<void()> done) = 0;
};

} // namespace qm
