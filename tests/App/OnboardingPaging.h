#pragma once

// The first-run introduction's paging for the program-window fixtures: the flow's page, a shown item
// by name, and a key pressed until the page turns. Main thread only.

#include "Core/OnboardingFlow/OnboardingFlow.h"

#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <chrono>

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
        const int from = step();
        ASSERT_TRUE(waitUntil([&] {
            if (step() == from)
                QTest::keyClick(this->window, Qt::Key(key));
            return step() != from;
        }, std::chrono::seconds(20)));
        ASSERT_EQ(step(), to);
    }
};

} // namespace qmtest
