#pragma once

// For the view tests (GUI test mains only): one element of the Quillmoor module shown in a window of
// its own at a given size, with its shown items looked up by object name in tree order (delegates
// have no QObject parent, so findChild does not reach them).

#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace qmtest {

class ViewHost {
public:
    // Shows `qml` (one element of the module, with its bindings) in a window of `size`; null when
    // it does not load (the test fails with the QML's error).
    QQuickItem* show(const QByteArray& qml, QSize size)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\n" + qml, QUrl());
        view.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(view) << component.errorString().toStdString();
        if (!view)
            return nullptr;
        view->setParentItem(window.contentItem());
        view->setSize(size);
        window.resize(size);
        window.show();
        EXPECT_TRUE(waitUntil([&] { return window.isExposed(); }));
        return view.get();
    }
    // The visible items named `name` below `under`, in tree order.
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
        const QList<QQuickItem*> found = shown(window.contentItem(), name);
        return found.isEmpty() ? nullptr : found.first();
    }

    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
};

} // namespace qmtest
