// The control panel as a person leaves it, over a quit: hidden with its own close button (in the
// folder view) or the dashboard's toggle, the program quit with Ctrl+Q, started again through the
// program's wiring: the panel stays hidden, and the choice is in the settings file on disk.

#include "ProgramWindow.h"

#include "Core/Browser/Browser.h"
#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"
#include "Platform/Defaults.h"

#include <QTest>

using namespace qm;
using namespace std::chrono_literals;

namespace {

class ControlPanelProgram : public qmtest::ProgramWindow {
protected:
    // The program's window with the panel as the stored settings leave it, and its folder listed
    // (made anew: a quit clears the home).
    void startAsStored()
    {
        folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("panel"))).canonicalFilePath();
        ASSERT_TRUE(qmtest::writeFile(folder + "/note.txt", "x"));
        ControlPanelStore::resetShared();   // reads the setting again, as a start does
        ASSERT_NO_FATAL_FAILURE(start(true, true));
        ASSERT_TRUE(qmtest::waitUntil([] { return !Browser::shared().visibleItems().isEmpty(); }, 90s));
    }
    void click(QQuickItem* item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
};

} // namespace

TEST_F(ControlPanelProgram, AHiddenPanelStaysHiddenAfterQuitAndStart)
{
    struct Case {
        const char* button;
        bool onDashboard;
    };
    for (const Case& c : {Case{"closePanel", false}, Case{"dashboardPanelToggle", true}}) {
        SCOPED_TRACE(c.button);
        AppSettings::shared().setShowInspectorByDefault(true);
        ASSERT_NO_FATAL_FAILURE(startAsStored());
        ASSERT_TRUE(ControlPanelStore::shared().isOpen());
        if (c.onDashboard) {
            // The program's first size: a 1280 window has no room for the panel beside the dashboard.
            window->resize(1440, 900);
            Browser::shared().showDashboard();
        }
        QQuickItem* button = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            button = qmtest::findShown(window->contentItem(), QString::fromLatin1(c.button));
            return button && button->width() > 0 && button->isEnabled();
        }, 30s));
        click(button);
        ASSERT_TRUE(qmtest::waitUntil([] { return !ControlPanelStore::shared().isOpen(); }));

        bool quitAsked = false;
        delegate->exitEventLoop = [&] { quitAsked = true; };
        QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
        ASSERT_TRUE(qmtest::waitUntil([&] { return quitAsked; }));
        delegate->willTerminate();   // what the application's aboutToQuit runs
        const QString settingsFile = Defaults::shared().filePath();
        quit();
        EXPECT_EQ(Defaults(settingsFile).boolValue(QStringLiteral("QVR.settings.inspector")), false);

        ASSERT_NO_FATAL_FAILURE(startAsStored());
        EXPECT_FALSE(ControlPanelStore::shared().isOpen());
        EXPECT_EQ(qmtest::findShown(window->contentItem(), QStringLiteral("controlPanel")), nullptr);
        quit();
    }
    AppSettings::shared().setShowInspectorByDefault(true);
}

// The Shelf's and Details' placeholders in the sections the panel shares out: with all three sections
// showing (the Operations tab pressed beside the first start's two) in a window of the program's first
// size and in the least height, what a placeholder draws lies inside its section's body, so nothing
// is drawn over the section's title row or the Shelf's buttons; the Shelf alone has room for its
// whole text.
TEST_F(ControlPanelProgram, EmptySectionsKeepTheirPlaceholdersInsideThemselves)
{
    struct Case {
        QSize size;
        QStringList pressed;   // tabs pressed after the start, in order
        bool shelfRoomy;       // the Shelf's placeholder has room for its whole text
    } cases[] = {
        {{1280, 800}, {"operations"}, false},
        {{1280, 680}, {"operations"}, false},
        {{1280, 800}, {"details"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " " << c.pressed.join('+').toStdString());
        AppSettings::shared().setShowInspectorByDefault(true);
        ControlPanelStore::shared().setVisible({ControlPanelStore::Section::details, ControlPanelStore::Section::shelf});
        ASSERT_NO_FATAL_FAILURE(startAsStored());
        window->resize(c.size);
        for (const QString& tab : c.pressed) {
            QQuickItem* button = nullptr;
            ASSERT_TRUE(qmtest::waitUntil([&] {
                button = qmtest::findShown(window->contentItem(), "tab_" + tab);
                return button && button->width() > 0;
            }, 30s));
            const bool wasOn = ControlPanelStore::shared().isShowingNamed(tab);
            click(button);
            ASSERT_TRUE(qmtest::waitUntil([&] { return ControlPanelStore::shared().isShowingNamed(tab) != wasOn; }));
        }
        for (const char* name : {"shelfEmpty", "detailsEmpty"}) {
            SCOPED_TRACE(name);
            const bool showing = ControlPanelStore::shared().isShowingNamed(name == QLatin1String("shelfEmpty") ? "shelf" : "details");
            if (!showing)
                continue;
            QQuickItem* placeholder = nullptr;
            ASSERT_TRUE(qmtest::waitUntil([&] {
                placeholder = qmtest::findShown(window->contentItem(), QString::fromLatin1(name));
                return placeholder != nullptr;
            }, 30s));
            QQuickItem* body = placeholder->parentItem();
            // The first part drawn outside the section's body, once the new size has reached it.
            const auto outside = [&]() -> QString {
                const QRectF room = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
                const QRectF own = placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->height()));
                for (const char* part : {"emptyStateGlyph", "emptyStateTitle", "emptyStateMessage"}) {
                    QQuickItem* shown = qmtest::findShown(placeholder, QString::fromLatin1(part));
                    QRectF at = shown ? shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())) : QRectF();
                    if (placeholder->clip())   // what is drawn of it
                        at = at.intersected(own);
                    if (!at.isEmpty() && (at.top() < room.top() - 0.5 || at.bottom() > room.bottom() + 0.5))
                        return QString("%1 at %2..%3, the body %4..%5").arg(part).arg(at.top()).arg(at.bottom())
                            .arg(room.top()).arg(room.bottom());
                }
                return {};
            };
            qmtest::waitUntil([&] { return window->contentItem()->size() == QSizeF(c.size) && outside().isEmpty(); }, 10s);
            EXPECT_EQ(outside().toStdString(), "");
            if (name == QLatin1String("shelfEmpty") && c.shelfRoomy) {
                EXPECT_NE(qmtest::findShown(placeholder, "emptyStateGlyph"), nullptr);
                EXPECT_NE(qmtest::findShown(placeholder, "emptyStateMessage"), nullptr);
            }
        }
        quit();
    }
    AppSettings::shared().setShowInspectorByDefault(true);
}
