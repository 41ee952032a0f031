#pragma once

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Operations/OperationBroadcasts.h"
#include "Platform/NotificationCenter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <memory>

namespace qmtest {

// A private queue on the real disk with a fixed history limit, and helpers to wait for its jobs.
struct QueueFixture {
    std::unique_ptr<qm::FileOperationQueue> queue;
    QString root;

    explicit QueueFixture(qm::FileOperationQueue::Environment env = standardEnv())
        : queue(std::make_unique<qm::FileOperationQueue>(std::move(env)))
        , root(makeTempDir(QStringLiteral("queue")))
    {
    }

    static qm::FileOperationQueue::Environment standardEnv()
    {
        auto env = qm::FileOperationQueue::Environment::standard();
        env.historyLimit = [] { return 200; };
        return env;
    }

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }

    const qm::OperationJob* job(const std::optional<QUuid>& id) const { return id ? queue->job(*id) : nullptr; }

    // Waits until the job has ended; false when it did not within the timeout.
    bool finish(const std::optional<QUuid>& id, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return id && waitUntil([&] { const auto* j = queue->job(*id); return j && qm::isDone(j->state); }, timeout);
    }
    // Waits until the queue has nothing left to do.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return waitUntil([&] { return !queue->hasActive() && queue->undoing().isEmpty(); }, timeout);
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool exists(const QString& path)
    {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    }
    static QStringList names(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Records the queue's broadcasts in the order they arrive.
struct BroadcastLog {
    QObject context;
    QStringList order;
    QList<QVariantMap> infos;
    BroadcastLog()
    {
        for (const QString& name : {qm::OperationBroadcasts::pathsRelocated(), qm::OperationBroadcasts::fileOperationsChangedPaths(),
                                    qm::OperationBroadcasts::trashMayHaveChanged()}) {
            qm::NotificationCenter::shared().addObserver(name, &context, [this](const qm::Notification& n) {
                order.append(n.name.section(QLatin1Char('.'), -1));
                infos.append(n.userInfo);
            });
        }
    }
};

} // namespace qmtest
