/*
 * Checks that a serial queue runs its work in the order given and that notifications reach
 * observers on the main thread. async() only queues, so results are read after drain() or the
 * queue's destructor, and a post from a worker is awaited with waitUntil().
 */
#include "Platform/NotificationCenter.h"
#include "Platform/SerialQueue.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <vector>

using namespace qm;

TEST(SerialQueue, RunsWorkInOrderAndDrains)
{
    SerialQueue queue(QStringLiteral("test.serial.order"));
    std::vector<int> seen;
    for (int i = 0; i < 200; ++i)
        queue.async([&seen, i] { seen.push_back(i); });
    // seen has no lock, so it may be read only once drain() has returned.
    queue.drain();
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(seen[i], i);

    int value = 0;
    queue.sync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueue, DestructorFinishesQueuedWork)
{
    // Declared outside the block so that it outlives the queue, whose destructor still runs jobs
    // that increment it.
    std::atomic<int> count{0};
    {
        SerialQueue queue(QStringLiteral("test.serial.finish"));
        for (int i = 0; i < 50; ++i)
            queue.async([&] { QThread::usleep(100); ++count; });
    }
    EXPECT_EQ(count.load(), 50);
}

TEST(NotificationCenter, DeliversOnMainThreadAndStopsWithContext)
{
    auto& center = NotificationCenter::shared();
    std::vector<QString> received;
    auto* context = new QObject;
    center.addObserver(QStringLiteral("test.ping"), context, [&](const Notification& n) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        received.push_back(n.userInfo.value(QStringLiteral("who")).toString());
    });

    center.post(QStringLiteral("test.ping"), {{QStringLiteral("who"), QStringLiteral("main")}});
    EXPECT_EQ(received.size(), 1u);   // synchronous from the main thread

    SerialQueue worker(QStringLiteral("test.poster"));
    worker.sync([&] {
        center.post(QStringLiteral("test.ping"), {{QStringLiteral("who"), QStringLiteral("worker")}});
    });
    // The worker's post is delivered later on the main thread, so the test has to wait for it.
    ASSERT_TRUE(qmtest::waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1], QStringLiteral("worker"));

    center.post(QStringLiteral("test.other"));
    EXPECT_EQ(received.size(), 2u);

    // Deleting the context object ends the observation; no explicit removal is needed.
    delete context;
    center.post(QStringLiteral("test.ping"));
    EXPECT_EQ(received.size(), 2u);
}
