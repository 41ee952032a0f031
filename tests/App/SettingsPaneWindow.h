#pragma once

// The settings window's panes as the program opens them, for the pane tests: opens the window with
// Ctrl+, on a pane, finds a shown control and reads a fact line, scrolls a control into view and
// clicks it, steps a menu with the keyboard, reads the open folder list's row texts, and grabs the
// main window into QM_SHOTS_DIR when that is set.
//
// Main thread only. A missing control fails the test that asked for it.

#include "ProgramWindow.h"

#include "Views/SettingsView/FolderChooser.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qmtest {

class SettingsPaneWindow : public ProgramWindow {
protected:
    void TearDown() override
    {
        qm::FolderChooser::shared().setAsk({});
        qm::FolderChooser::shared().setAskOne({});
        ProgramWindow::TearDown();
    }

    static void clickIn(QQuickWindow* on, QQuickItem* item)
    {
        QTest::mouseClick(on, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Opens the settings window with Ctrl+, on the pane stored as `raw` and answers the pane's root.
    QQuickItem* openPane(const QString& raw, const QString& name)
    {
        qm::AppSettings::shared().setLastPane(raw);
        QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return delegate->settingsWindow() && delegate->settingsWindow()->isActive(); }, std::chrono::seconds(30)));
        settings = delegate->settingsWindow();
        if (!settings)
            return nullptr;
        // A window shown before keeps its pane: the pane list's row chooses it, as a click does.
        if (!findShown(settings->contentItem(), name)) {
            QQuickItem* row = findShown(settings->contentItem(), QStringLiteral("settingsPane_") + raw);
            EXPECT_NE(row, nullptr) << raw.toStdString();
            if (row)
                clickIn(settings, row);
        }
        QQuickItem* pane = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (pane = findShown(settings->contentItem(), name)); })) << name.toStdString();
        return pane;
    }

    // Opens the settings window with Ctrl+, on `raw`, whose root is named `<raw>Pane`, and answers the
    // window (null when it did not open).
    QQuickWindow* openPane(const QString& raw)
    {
        return openPane(raw, raw + QStringLiteral("Pane")) ? settings : nullptr;
    }

    void closeSettings()
    {
        settings->close();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    }

    QQuickItem* control(const QString& name) const { return findShown(settings->contentItem(), name); }
    static QQuickItem* find(QQuickWindow* on, const QString& name) { return findShown(on->contentItem(), name); }
    // The value a fact line `name` of `on` shows.
    static QString fact(QQuickWindow* on, const QString& name)
    {
        QQuickItem* item = find(on, name);
        return item ? item->property("value").toString() : QStringLiteral("<none>");
    }

    // Scrolls the pane until `item` is in view, so a click lands on it as a person's would.
    void bringIntoView(QQuickItem* item) const
    {
        ASSERT_NE(findShown(settings->contentItem(), QStringLiteral("settingsDetail")), nullptr);
        qmtest::scrollSettingsTo(item);
        QCoreApplication::processEvents();
    }

    // Scrolls the settings window's detail until `item` is in view (the panes are taller than the
    // window), then clicks its middle. Items of the main window are clicked where they are.
    static void click(QQuickWindow* on, QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        // No event processing in between: a test reads the program's state right before the click
        // and counts on nothing having moved on (a scan ending) until the click lands.
        qmtest::scrollSettingsTo(item);
        clickIn(on, item);
    }

    void click(const QString& name)
    {
        QQuickItem* item = control(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        bringIntoView(item);
        clickIn(settings, item);
    }

    // Picks the menu's entry `index` with the keyboard, as a person stepping through it does.
    void pick(const QString& name, int index)
    {
        QQuickItem* menu = control(name);
        ASSERT_NE(menu, nullptr) << name.toStdString();
        bringIntoView(menu);
        menu->forceActiveFocus();
        for (int guard = 0; guard < 40 && menu->property("currentIndex").toInt() != index; ++guard)
            QTest::keyClick(settings, menu->property("currentIndex").toInt() < index ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(menu->property("currentIndex").toInt(), index) << name.toStdString();
    }

    QObject* rowModel(const QString& path) const
    {
        QQuickItem* row = findShownRow(window->contentItem(), path);
        return row ? row->property("model").value<QObject*>() : nullptr;
    }
    QString rowText(const QString& path, const char* role) const
    {
        QObject* model = rowModel(path);
        return model ? model->property(role).toString() : QString();
    }

    // The main window grabbed into QM_SHOTS_DIR (when set) as <name>.png.
    void shoot(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("QM_SHOTS_DIR");
        if (!dir.isEmpty())
            window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    QQuickWindow* settings = nullptr;
};

} // namespace qmtest
