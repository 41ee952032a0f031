/*
 * Opens a browser on a folder and waits for its listing to come to rest, so that tests can read
 * its items without racing the load.
 */
#include "BrowserFixtures.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace browsertest {

std::unique_ptr<qm::Browser> openBrowser(const QString& start, TestSettings& settings)
{
    auto browser = std::make_unique<qm::Browser>(start, settings.source());
    settle(*browser);
    return browser;
}

bool settle(qm::Browser& browser)
{
    const bool done = qmtest::waitUntil([&] { return !browser.isLoading() && !browser.isListing(); }, std::chrono::seconds(20));
    // Large listings arrange 60 ms after their last batch, off the main thread.
    qmtest::spin(std::chrono::milliseconds(150));
    // An empty folder never gets a visible row, so having no items also ends the wait.
    qmtest::waitUntil([&] { return browser.visibleCount() > 0 || browser.items().isEmpty(); },
                      std::chrono::seconds(10));
    // Reports the first wait only; a timeout while arranging doesn't change it.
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
        // With prefix "f" and count 3 this gives f0, f1 and f2.
        const QByteArray path = QFile::encodeName(dir) + '/' + prefix + QByteArray::number(i);
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        // A failure returns from this helper only; the calling test runs on.
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
}

} // namespace browsertest
