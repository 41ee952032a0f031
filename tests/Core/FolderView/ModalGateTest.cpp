/*
 * Covers the set of names that keeps a window locked while it is not empty: who puts a name in,
 * who takes it out, and how often presentersChanged tells of it. Names come in by a direct call,
 * with or without an owner object, by assigning the whole set, or from a ModalPresenter item in
 * QML. The first two tests each use a gate of their own, while the last goes through the shared
 * gate that the QML item reports to.
 */
#include "Core/FolderView/ModalGate.h"
#include "support/TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using qm::ModalGate;

TEST(ModalGate, AnnounceWithdrawAndAssign)
{
    ModalGate gate;
    QSignalSpy spy(&gate, &ModalGate::presentersChanged);
    const QString shelf = QStringLiteral("shelf");
    const QString shared = QStringLiteral("shared");

    gate.announce(shelf, true);
    gate.announce(shelf, true);
    EXPECT_EQ(spy.count(), 2); // every announcement notifies
    gate.announce(shelf, false);
    EXPECT_TRUE(gate.isEmpty()); // a set, not a count
    EXPECT_EQ(spy.count(), 3);

    gate.announce(shelf, false); // withdrawing an absent name still notifies
    EXPECT_EQ(spy.count(), 4);
    EXPECT_TRUE(gate.isEmpty());

    gate.announce(shelf, true);
    gate.announce(shared, true);
    gate.announce(shelf, false);
    EXPECT_FALSE(gate.isEmpty()); // locked until both are gone
    gate.announce(shared, false);
    EXPECT_TRUE(gate.isEmpty());

    // Counting starts at zero again: setting {shelf} makes 1, setting the same set leaves 1, and
    // the empty set makes 2.
    spy.clear();
    gate.setPresenters({shelf});
    EXPECT_EQ(spy.count(), 1);
    gate.setPresenters({shelf}); // an equal assignment notifies nobody
    EXPECT_EQ(spy.count(), 1);
    gate.setPresenters({});
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(gate.presenterList(), QStringList());
}

TEST(ModalGate, OwnersTakeTheirNamesAlong)
{
    ModalGate gate;
    // Destroyed owner.
    auto owner = std::make_unique<QObject>();
    gate.announce(QStringLiteral("shelf"), true, owner.get());
    // This name has no owner, so it must outlive both the destroyed object and the closed window
    // below.
    gate.announce(QStringLiteral("other"), true);
    owner.reset();
    EXPECT_EQ(gate.presenterList(), QStringList{QStringLiteral("other")});

    // A window that closes or hides withdraws its names, once.
    QWindow window;
    window.resize(50, 50);
    window.show();
    gate.announce(QStringLiteral("shared"), true, &window);
    gate.announce(QStringLiteral("editor"), true, &window);
    // The spy starts after both announcements, so the count of 1 is one notice for two names
    // withdrawn together.
    QSignalSpy spy(&gate, &ModalGate::presentersChanged);
    window.close();
    EXPECT_EQ(gate.presenterList(), QStringList{QStringLiteral("other")});
    EXPECT_EQ(spy.count(), 1);

    QWindow hidden;
    hidden.show();
    gate.announce(QStringLiteral("sheet"), true, &hidden);
    hidden.hide();
    EXPECT_FALSE(gate.contains(QStringLiteral("sheet")));
}

TEST(ModalGate, PresenterInAWindow)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Window {
            width: 80; height: 60; visible: true
            property alias presented: presenter.presented
            ModalPresenter { id: presenter; name: "shelf"; presented: true }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ModalGate& gate = ModalGate::shared();
    EXPECT_TRUE(gate.contains(QStringLiteral("shelf")));
    root->setProperty("presented", false);
    EXPECT_FALSE(gate.contains(QStringLiteral("shelf")));
    root->setProperty("presented", true);
    EXPECT_TRUE(gate.contains(QStringLiteral("shelf")));
    // The presenter still has presented set to true here; the closing window alone takes the name
    // out.
    window->close();
    EXPECT_FALSE(gate.contains(QStringLiteral("shelf")));
    // The property is still true after the close, so it goes to false first to make the next write
    // a change. The name comes back although nothing has shown the window again.
    root->setProperty("presented", false);
    root->setProperty("presented", true);
    EXPECT_TRUE(gate.contains(QStringLiteral("shelf")));
    root.reset(); // the presenter going away withdraws its name
    EXPECT_FALSE(gate.contains(QStringLiteral("shelf")));
}
