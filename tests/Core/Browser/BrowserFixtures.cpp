/*
 * Test helpers that open a browser, make files on disk and read the shared operation queue.
 * Browser work ends off the main thread, so tests wait through settle or queueSettled before they
 * check results.
 */
#include "BrowserFixtures.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace browsertest {

// `settings` must outlive the browser: its source captures the address, so later changes to the
// values are seen too.
std::unique_ptr<qm::Browser> openBrowser(const QString& start, TestSettings& settings)
{
    auto browser = std::make_unique<qm::Browser>(start, settings.source());
    settle(*browser);
    return browser;
}

bool settle(qm::Browser& browser)
{
    // Large listings arrange a moment after their last batch, off the main thread; the item counts
    // a listing starts land from the pool and may arrange again.
    const auto idle = [&] { return !browser.isLoading() && !browser.isListing() && !browser.isArranging(); };
    // Idle is checked again after the drain, because what lands from the pool can start another
    // arrangement.
    const bool done = qmtest::waitUntil(idle, std::chrono::seconds(20)) && qmtest::drainGlobalPool()
                      && qmtest::waitUntil(idle, std::chrono::seconds(20));
    // Left out of the answer: items may exist with no row visible.
    qmtest::waitUntil([&] { return browser.visibleCount() > 0 || browser.items().isEmpty(); },
                      std::chrono::seconds(10));
    return done;
}

QStringList names(const QList<qm::FileItem>& items)
{
    QStringList out;
    for (const qm::FileItem& item : items)
        out.append(item.name);
    return out;
}

void makeFiles(const QString& dir, int count, const char* prefix)
{
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(dir) + '/' + prefix + QByteArray::number(i);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // A failure returns from this helper only; the calling test runs on.
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

QString makeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // Opening truncates an old file, so resize leaves only zeros.
    if (f.open(QIODevice::WriteOnly))
        f.resize(size);
    return path;
}

QList<Submitted> jobsSince(qsizetype before)
{
    QList<Submitted> list;
    const auto& jobs = qm::FileOperationQueue::shared().jobs();
    // `before` is a job count taken earlier: with 2 then and 5 now, jobs 2 to 4 are answered.
    for (qsizetype i = before; i < jobs.size(); ++i) {
        QStringList sources;
        for (const qm::OperationStep& step : jobs[i].steps)
            sources.append(step.source);
        list.append({jobs[i].kind, sources});
    }
    return list;
}

bool queueSettled()
{
    return qmtest::waitUntil([] {
        const qm::FileOperationQueue& queue = qm::FileOperationQueue::shared();
        return !queue.hasActive() && queue.undoing().isEmpty();
    }, std::chrono::seconds(20));
}

} // namespace browsertest
