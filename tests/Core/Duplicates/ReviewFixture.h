#pragma once

// A review over a scanner that "found" given groups (its matcher replaced), for the review's tests.

#include "Core/Duplicates/DuplicateReview.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"

#include <memory>

namespace qmtest {

inline qm::DuplicateGroup makeGroup(const QString& id, qint64 bytes, const QStringList& paths,
                                    const QString& kind = QStringLiteral("document"), qm::Instant modified = 0)
{
    qm::DuplicateGroup g;
    g.id = id;
    g.bytes = bytes;
    for (const QString& p : paths)
        g.entries.append({p, bytes, modified, modified, kind});
    return g;
}

struct ReviewFixture {
    QList<qm::DuplicateGroup> found;
    std::unique_ptr<qm::DuplicateScanner> scanner;
    std::unique_ptr<qm::FileOperationQueue> queue;
    std::unique_ptr<qm::DuplicateReview> review;
    QList<qint64> freed;
    // What the review freed (positive) and gave back (negative), with the moment each was freed.
    QList<QPair<qint64, QDateTime>> ledger;
    int withdrawals = 0;

    ReviewFixture()
    {
        qm::DuplicateScanner::Environment env;
        env.floor = [] { return qint64(0); };
        env.now = [] { static double t = 5000; return t += 1; };
        env.resolve = [this](const QList<qm::FileEntry>&, const qm::ContentMatcher::Report&, const qm::CancelToken&) {
            return found;
        };
        scanner = std::make_unique<qm::DuplicateScanner>(env);
        queue = std::make_unique<qm::FileOperationQueue>();
        qm::DuplicateReview::Environment renv;
        renv.scanner = [this]() -> qm::DuplicateScanner& { return *scanner; };
        renv.queue = [this]() -> qm::FileOperationQueue& { return *queue; };
        renv.now = [] { return QDateTime::currentDateTimeUtc(); };
        renv.home = QStringLiteral("/home/ann");
        review = std::make_unique<qm::DuplicateReview>(renv);
        review->onFreed = [this](qint64 b, const QDateTime& on) { freed.append(b); ledger.append({b, on}); };
        review->onGivenBack = [this](qint64 b, const QDateTime& on) { ledger.append({-b, on}); };
        review->onWithdraw = [this] { ++withdrawals; };
    }

    // Runs a scan that finds `groups` and lets the review take it up, as the engine does.
    bool scan(QList<qm::DuplicateGroup> groups)
    {
        found = std::move(groups);
        scanner->scan({{QStringLiteral("/x/1"), 1}, {QStringLiteral("/x/2"), 1}});
        if (!waitUntil([&] { return !scanner->isRunning(); }))
            return false;
        review->sync(false);
        return true;
    }
};

} // namespace qmtest
