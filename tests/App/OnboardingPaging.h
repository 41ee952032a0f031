#pragma once

// The first-run introduction's paging for the program-window fixtures: the flow's page, a shown item
// by name, a key or press repeated until the page turns or the first run ends. Main thread only.

#include "Core/OnboardingFlow/OnboardingFlow.h"
#include "Core/Settings/AppSettings.h"

#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <chrono>
#include <functional>

namespace qmtest {

template <class Window>
class OnboardingPaging : public Window {
protected:
    QQuickItem* shown(const char* name) const { return findShown(this->window->contentItem(), QString::fromLatin1(name)); }
    static int step() { return qm::OnboardingFlow::shared().stepIndex(); }
    // Presses `key` until the page changes to `to`: a press within the 0.35 s beat of the last change
    // is dropped, so it is pressed again (each press turns at most one page).
    void pageTo(int key, int to)
    {
        turnBy([&] { QTest::keyClick(this->window, Qt::Key(key)); }, to);
    }
    // The same with any press (a click on a button).
    void turnBy(const std::function<void()>& press, int to)
    {
        const int from = step();
        ASSERT_TRUE(waitUntil([&] {
            if (step() == from)
                press();
            return step() != from;
        }, std::chrono::seconds(20)));
        ASSERT_EQ(step(), to);
    }
    // Presses until the first run ends: the last page's button is paced by the same beat (a landing
    // on a page does not restart it, a press does), and a fast machine reaches it within the beat.
    void finishBy(const std::function<void()>& press)
    {
        ASSERT_TRUE(waitUntil([&] {
            if (!qm::AppSettings::shared().hasCompletedFirstLaunch())
                press();
            return qm::AppSettings::shared().hasCompletedFirstLaunch();
        }, std::chrono::seconds(20)));
    }
};

} // namespace qmtest
