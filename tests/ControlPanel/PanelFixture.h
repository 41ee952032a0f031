#pragma once

// The control panel's views in a window of their own, offscreen, over a file-operation queue and a
// copy queue that each test owns (the queue is the real one, on the real disk, in a temporary
// folder). `ListCopyQueue` keeps its entries in memory and pastes through the queue it is given.
#include "Chrome/ChromeSources.h"
#include "CopyQueue/CopyQueueLink.h"
#include "CopyQueue/QueuedFileCheck.h"
#include "Core/Operations/FileOperationQueue.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {

class ListCopyQueue : public qm::CopyQueueLink {
public:
    explicit ListCopyQueue(qm::FileOperationQueue& queue) : m_queue(queue) {}

    void add(const QString& path)
    {
        m_entries.append({QUuid::createUuid(), path, QDateTime::currentDateTime()});
        Q_EMIT entriesChanged();
    }
    QList<qm::QueuedFile> entries() const override { return m_entries; }
    void clear() override { m_entries.clear(); Q_EMIT entriesChanged(); }
    void remove(const QUuid& id) override
    {
        m_entries.removeIf([&](const qm::QueuedFile& e) { return e.id == id; });
        Q_EMIT entriesChanged();
    }
    void prune() override { ++prunes; }
    bool keepsAfterPaste() const override { return m_keeps; }
    void setKeepsAfterPaste(bool keeps) override { m_keeps = keeps; Q_EMIT keepsAfterPasteChanged(); }
    bool isPicking() const override { return m_picking; }
    void setPicking(bool picking) override
    {
        if (picking == m_picking)
            return;
        m_picking = picking;
        Q_EMIT isPickingChanged();
    }
    std::optional<QUuid> paste(const QSet<QUuid>& ids, const QString& folder) override
    {
        QStringList paths;
        QList<QUuid> taken;
        for (const qm::QueuedFile& e : m_entries)
            if (ids.contains(e.id) && qm::FileOperationQueue::itemExists(e.path)) {
                paths.append(e.path);
                taken.append(e.id);
            }
        if (paths.isEmpty())
            return std::nullopt;
        const std::optional<QUuid> job = m_queue.submit(qm::FileOperationKind::copy, paths, folder);
        if (job && !m_keeps) {
            m_entries.removeIf([&](const qm::QueuedFile& e) {
                return taken.contains(e.id) && !qm::FileOperationQueue::wouldRecurse(e.path, folder);
            });
            Q_EMIT entriesChanged();
        }
        return job;
    }
    int prunes = 0;

private:
    qm::FileOperationQueue& m_queue;
    QList<qm::QueuedFile> m_entries;
    bool m_keeps = true;
    bool m_picking = false;
};

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        queue = std::make_unique<qm::FileOperationQueue>();
        qm::ChromeSources::setQueue(queue.get());
        copyQueue = std::make_unique<ListCopyQueue>(*queue);
        qm::CopyQueueLink::setCurrent(copyQueue.get());
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void TearDown() override
    {
        root.reset();
        qm::QueuedFileCheck::setProbe({});
        qm::CopyQueueLink::setCurrent(nullptr);
        qm::ChromeSources::setQueue(nullptr);
    }
    // Shows `qml` (one element of the module) in a window of `size`.
    QQuickItem* show(const QByteArray& qml, QSize size = {340, 620})
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl());
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(root) << component.errorString().toStdString();
        if (!root)
            return nullptr;
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.resize(size);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.isExposed(); }));
        return root.get();
    }
    // The shown items named `name`, in tree order (delegates have no QObject parent).
    static QList<QQuickItem*> shown(QQuickItem* under, const QString& name)
    {
        QList<QQuickItem*> out;
        for (QQuickItem* child : under->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == name)
                out.append(child);
            out.append(shown(child, name));
        }
        return out;
    }
    QQuickItem* first(const QString& name) const
    {
        const QList<QQuickItem*> found = shown(root.get(), name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Clicks the middle of `item` as a person would.
    void click(QQuickItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Waits until the queue has nothing unfinished.
    bool settled(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        return waitUntil([&] { return !queue->hasActive(); }, timeout);
    }

    std::unique_ptr<qm::FileOperationQueue> queue;
    std::unique_ptr<ListCopyQueue> copyQueue;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace qmtest
