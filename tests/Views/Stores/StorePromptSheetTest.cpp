/*
 * Drives the store prompt sheet as a user would and reads back what the callers of the queue
 * receive. The fixture loads a small QML scene in a real window, binds the sheet to its own queue,
 * and feeds key events to the window. A test asks through the queue, waits for the sheet to show,
 * then presses keys and checks the answer callback. A last test needs no window and reads the
 * stores as QML singletons.
 */
#include "Core/Stores/StorePrompter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The prompt sheet over a window, driven by its own queue; its request goes to the main window's
// presenter, which hands it Escape and Return.
class PromptSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillmoor\nItem { property var prompts; width: 520; height: 300\n"
                          "StorePromptSheet { objectName: \"sheet\"; prompts: parent.prompts }\n"
                          // Escape and Return reach the prompt through the main window's presenter.
                          "PresenterKeys {} }",
                          QUrl());
        // The queue goes in as an initial property, so the sheet's binding to parent.prompts has
        // it from its first evaluation. A failed load leaves root null, and the assertion below
        // prints the QML error.
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"prompts", QVariant::fromValue(&queue)}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // This sets only the visual parent; root still owns the item.
        root->setParentItem(window.contentItem());
        window.resize(520, 300);
        window.show();
        ASSERT_TRUE(qmtest::waitUntil([&] { return window.isExposed(); }));
    }

    // sendEvent delivers synchronously, so the key's handlers have run when this returns and a
    // test can check the answers straight away.
    void press(int key, const QString& text = {})
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QGuiApplication::sendEvent(&window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QGuiApplication::sendEvent(&window, &up);
    }

    QQuickItem* sheet() { return root->findChild<QQuickItem*>("sheet"); }

    // Members are destroyed in reverse order: the scene goes first, while its window, engine and
    // queue still exist.
    qm::PromptQueue queue;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
};

} // namespace

TEST_F(PromptSheetTest, ShowsOnlyWhileARequestWaitsAndAnswersWithTheKeyboard)
{
    EXPECT_FALSE(sheet()->isVisible());
    QList<qm::PromptAnswer> answers;
    qm::PromptRequest clear{"Clear the shelf?", "info", {"Clear", "Cancel"}, "Don't ask again"};
    queue.ask(clear, [&](const qm::PromptAnswer& a) { answers.append(a); });
    // The same request is queued twice, so the second has to wait until the first is answered.
    queue.ask(clear, [&](const qm::PromptAnswer& a) { answers.append(a); });
    ASSERT_TRUE(qmtest::waitUntil([&] { return sheet()->isVisible(); }));
    auto* box = sheet()->findChild<QQuickItem*>("suppression");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    sheet()->setProperty("suppressed", true);
    press(Qt::Key_Escape);
    ASSERT_EQ(answers.size(), 1);
    // Buttons are numbered by their place in the request: Escape gives 1, "Cancel", and Return
    // below gives 0, "Clear".
    EXPECT_EQ(answers[0].button, 1);
    EXPECT_TRUE(answers[0].suppressed);
    // The next request follows, with the box cleared.
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_FALSE(sheet()->property("suppressed").toBool());
    press(Qt::Key_Return, "\r");
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[1].button, 0);
    EXPECT_FALSE(sheet()->isVisible());
}

TEST_F(PromptSheetTest, TheNamePromptHandsBackTheTrimmedName)
{
    // The outer optional tells whether the callback ran at all, the inner one is the name it was
    // given.
    std::optional<std::optional<QString>> got;
    qm::NamePrompt::ask(queue, "Rename Collection", "", "Old", [&](std::optional<QString> name) { got = name; });
    ASSERT_TRUE(qmtest::waitUntil([&] { return sheet()->isVisible(); }));
    auto* field = sheet()->findChild<QQuickItem*>("promptField");
    ASSERT_TRUE(field);
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->hasActiveFocus(); }));
    EXPECT_EQ(field->property("text").toString(), "Old");
    field->setProperty("text", "  New name ");
    press(Qt::Key_Return, "\r");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::optional<QString>("New name"));
}

TEST(StoreSingletonsTest, QmlReachesTheSharedStores)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Quillmoor\nQtObject {\n"
                      "property bool split: ControlPanel.isSplit\n"
                      "property bool prompting: StorePrompts.pending\n"
                      "property bool tinted: CoverColours.hasTone\n"
                      "property bool dashboard: CoverFollow.onDashboard }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    // True is expected here, which a bool left at its default would not give.
    EXPECT_TRUE(object->property("split").toBool());
    EXPECT_FALSE(object->property("prompting").toBool());
    EXPECT_FALSE(object->property("tinted").toBool());
}
