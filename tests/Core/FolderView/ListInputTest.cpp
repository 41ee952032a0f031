#include "BrowserFixtures.h"

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "support/TestSupport.h"
#include "Core/Window/WindowPresenter.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// A list whose delegates feed the router as the usage guide says: presses, drags and releases of
// the left button, the secondary button opening the row menu, keys on the focused list.
TEST(ListInput, DelegatesDriveSelectionThroughTheRouter)
{
    qm::AppSettings::shared().setHasCompletedFirstLaunch(true);
    qm::Browser& browser = qm::Browser::shared();
    // The shared browser lists the sandbox's home (hidden folders only), as the launch has it list its
    // first folder; let that end first.
    browser.listFirstFolder();
    ASSERT_TRUE(qmtest::waitUntil([&] { return !browser.isLoading() && !browser.isListing(); }, 20s));
    browser.setShowStorage(false);   // the dashboard opens on launch by default; rows are idle behind it
    QList<qm::FileItem> items;
    for (const char* name : {"A", "B", "C", "D", "E"})
        items.append(browsertest::file(QString::fromLatin1(name)));
    browser.setItems(items);
    ASSERT_EQ(browser.visibleCount(), 5);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Quillmoor
        Window {
            width: 300; height: 200; visible: true
            property alias menu: contextMenu
            FileContextMenu { id: contextMenu }
            ListView {
                id: list
                objectName: "list"
                anchors.fill: parent
                focus: true
                model: ["/f/A", "/f/B", "/f/C", "/f/D", "/f/E"]
                Keys.onPressed: (event) => { event.accepted = FileClick.key(event.key, event.modifiers, event.text, false) }
                delegate: Rectangle {
                    required property string modelData
                    width: ListView.view.width; height: 30
                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onPressed: (mouse) => {
                            if (mouse.button === Qt.RightButton) { contextMenu.openFor(modelData); return }
                            const p = mapToItem(null, mouse.x, mouse.y)
                            FileClick.press(modelData, p.x, p.y, mouse.modifiers, true)
                        }
                        onPositionChanged: (mouse) => { const p = mapToItem(null, mouse.x, mouse.y); FileClick.drag(p.x, p.y) }
                        onReleased: FileClick.release()
                    }
                }
            }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    window->requestActivate();
    const auto rowAt = [](int i) { return QPoint(100, 15 + 30 * i); };
    const auto selected = [&] {
        QStringList out;
        for (const QString& p : browser.selectedURLs())
            out.append(p.section(QLatin1Char('/'), -1));
        return out.join(QString());
    };

    // Clicks on different rows are never a double click (they lie farther apart than the desktop's
    // double-click distance), however little time passes between them.
    QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(1));
    EXPECT_EQ(selected(), QStringLiteral("B"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ControlModifier, rowAt(3));
    EXPECT_EQ(selected(), QStringLiteral("BD"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::ShiftModifier, rowAt(4));
    EXPECT_EQ(selected(), QStringLiteral("DE"));
    // A press inside the selection waits for the release.
    QTest::mousePress(window, Qt::LeftButton, {}, rowAt(3));
    EXPECT_EQ(selected(), QStringLiteral("DE"));
    QTest::mouseRelease(window, Qt::LeftButton, {}, rowAt(3));
    EXPECT_EQ(selected(), QStringLiteral("D"));

    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(selected(), QStringLiteral("C"));
    QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringLiteral("CD"));

    // A second press within the interval opens the item (a document: its preview).
    qm::WindowPresenter::of(browser).setPreviewItem(std::nullopt);
    QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(0));
    QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(0), 50);
    ASSERT_TRUE(qm::WindowPresenter::of(browser).previewItem().has_value());
    EXPECT_EQ(qm::WindowPresenter::of(browser).previewItem()->name, QStringLiteral("A"));

    // Behind a sheet (the preview's request to the window's presenter), clicks and keys change nothing.
    QTest::mouseClick(window, Qt::LeftButton, {}, rowAt(2));
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(selected(), QStringLiteral("A"));
    qm::WindowPresenter::of(browser).setPreviewItem(std::nullopt);

    // The secondary button opens the row menu without selecting.
    QTest::mouseClick(window, Qt::RightButton, {}, rowAt(2));
    QObject* menu = root->property("menu").value<QObject*>();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(qmtest::waitUntil([&] { return menu->property("opened").toBool(); }, 20s));
    EXPECT_GE(menu->property("count").toInt(), 6);
    EXPECT_EQ(menu->property("path").toString(), QStringLiteral("/f/C"));
    EXPECT_EQ(selected(), QStringLiteral("A"));
}
