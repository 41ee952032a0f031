// The toolbar's typed path: Tab in the field keeps what was typed and the field open.

#include "support/TestSupport.h"
#include "support/ViewHost.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

// Drives the toolbar's path field with key events sent to its host window, then presses Tab and
// checks that editing mode, text and active focus all survive it.
TEST(PathField, TabKeepsTheTypedText)
{
    qmtest::ViewHost host;
    QQuickItem* toolbar = host.show("PaneToolbar {}", QSize(720, 46));
    ASSERT_NE(toolbar, nullptr);
    host.window.requestActivate();
    // Active focus needs an active window, so this comes before the edit begins; otherwise the
    // focus wait below could time out.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window, 20000));
    QMetaObject::invokeMethod(toolbar, "beginEdit");
    QQuickItem* field = host.first(QStringLiteral("pathField"));
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(qmtest::waitUntil([&] { return field->hasActiveFocus(); }));
    for (const char c : {'/', 't', 'm'})
        QTest::keyClick(&host.window, c);
    ASSERT_EQ(field->property("text").toString(), QStringLiteral("/tm"));
    QTest::keyClick(&host.window, Qt::Key_Tab);
    EXPECT_TRUE(toolbar->property("editing").toBool());
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("/tm"));
    EXPECT_TRUE(field->hasActiveFocus());
}
