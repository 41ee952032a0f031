#include "Core/Window/Presenter.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

// A view's own sheet is a request to its window's presenter while it shows and its window is up.
TEST(ModalPresenter, SubmitsWhilePresentedInAShownWindow)
{
    qm::Presenter presenter;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Window {
            width: 80; height: 60; visible: true
            property alias presented: sheet.presented
            property alias presenter: sheet.presenter
            ModalPresenter { id: sheet; name: "shelf" }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    const QString shelf = QStringLiteral("shelf");
    root->setProperty("presenter", QVariant::fromValue<QObject*>(&presenter));
    EXPECT_FALSE(presenter.contains(shelf));
    root->setProperty("presented", true);
    EXPECT_TRUE(presenter.contains(shelf));
    EXPECT_TRUE(presenter.isModal());
    root->setProperty("presented", false);
    EXPECT_FALSE(presenter.contains(shelf));
    root->setProperty("presented", true);
    EXPECT_TRUE(presenter.contains(shelf));
    window->close();   // a hidden window's sheet never leaves the window locked
    EXPECT_FALSE(presenter.contains(shelf));
    window->show();    // the sheet is still up
    EXPECT_TRUE(presenter.contains(shelf));
    root.reset();      // the item going away takes its request along
    EXPECT_FALSE(presenter.contains(shelf));
    EXPECT_FALSE(presenter.isModal());
}
