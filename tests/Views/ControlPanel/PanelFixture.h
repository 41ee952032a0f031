#pragma once

// The control panel's views in a window of their own, offscreen, over a file-operation queue and a
// copy queue that each test owns (the queue is the real one, on the real disk, in a temporary
// folder; the copy queue is kept in memory and pastes through it).
#include "Chrome/ChromeSources.h"
#include "CopyQueue/MemoryCopyQueue.h"
#include "CopyQueue/QueuedFileCheck.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {

// The tests' copy queue: in memory, pasting through the test's own file-operation queue.
class ListCopyQueue : public qm::MemoryCopyQueue {
public:
    using MemoryCopyQueue::MemoryCopyQueue;
    void add(const QString& path) { MemoryCopyQueue::add({path}); }
};

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = std::make_unique<qm::FileOperationQueue>();
        qm::ChromeSources::setQueue(queue.get());
        copyQueue = std::make_unique<ListCopyQueue>(queue.get());
        qm::CopyQueueLink::setCurrent(copyQueue.get());
    }
    void TearDown() override
    {
        root.reset();
        qm::QueuedFileCheck::setProbe({});
        qm::CopyQueueLink::setCurrent(nullptr);
        qm::ChromeSources::setQueue(nullptr);
    }
    // Shows `qml` (one element of the module) in a window of `size`.
    QQuickItem* show(const QByteArray& qml, QSize size = {340, 620}) { return host.show(qml, size); }
    // The shown items named `name`, in tree order (delegates have no QObject parent).
    static QList<QQuickItem*> shown(QQuickItem* under, const QString& name) { return ViewHost::shown(under, name); }
    QQuickItem* first(const QString& name) const { return host.first(name); }
    // Clicks the middle of `item` as a person would.
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Waits until the queue has nothing unfinished.
    bool settled(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return waitUntil([&] { return !queue->hasActive(); }, timeout);
    }

    std::unique_ptr<qm::FileOperationQueue> queue;
    std::unique_ptr<ListCopyQueue> copyQueue;
    ViewHost host;
    QQmlEngine& engine = host.engine;
    QQuickWindow& window = host.window;
    std::unique_ptr<QQuickItem>& root = host.view;
};

} // namespace qmtest
