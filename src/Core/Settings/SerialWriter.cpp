/*
 * Gives each store a queue of its own and enters it in a process-wide registry, so that quitting
 * can wait for the pending writes of all stores at once. The registry's lock covers registering
 * and copying the list, not the waiting.
 */
#include "Core/Settings/SerialWriter.h"

#include "Core/Settings/RuntimeEnvironment.h"
#include "Platform/SerialQueue.h"

#include <vector>

namespace qm {

namespace {

struct Registry {
    std::mutex lock;
    // Weak, so that a writer destroyed early (tests) is skipped instead of dangling.
    std::vector<std::weak_ptr<SerialQueue>> all;
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

SerialWriter::SerialWriter(const QString& label)
    : m_queue(std::make_shared<SerialQueue>(RuntimeEnvironment::identifierPrefix() + QStringLiteral(".write.")
                                            + label))
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.all.push_back(m_queue);
}

SerialWriter::~SerialWriter() = default;

QString SerialWriter::queueLabel() const
{
    return m_queue->label();
}

void SerialWriter::run(std::function<void()> work)
{
    m_queue->async(std::move(work));
}

void SerialWriter::drain()
{
    // An empty item run synchronously: everything queued earlier has finished when it returns.
    m_queue->sync([] {});
}

void SerialWriter::drainAll()
{
    // Strong copies keep each queue alive while it is drained, even if its writer goes away
    // meanwhile. Because the waiting starts after the registry lock is released, queued work may
    // itself create a SerialWriter without a deadlock; that new writer is not drained.
    std::vector<std::shared_ptr<SerialQueue>> copy;
    {
        Registry& r = registry();
        std::lock_guard guard(r.lock);
        for (const auto& weak : r.all)
            if (auto queue = weak.lock())
                copy.push_back(std::move(queue));
    }
    for (const auto& queue : copy)
        queue->sync([] {});
}

qint64 WriteEpoch::current() const
{
    std::lock_guard guard(m_lock);
    return m_value;
}

void WriteEpoch::advance()
{
    std::lock_guard guard(m_lock);
    ++m_value;
}

} // namespace qm
