// The one owner of what shows over a window: its queue by priority, the head, the top of each layer
// and its one answer to "is something modal?".
#include "BrowserFixtures.h"
#include "support/TestSupport.h"

#include "Core/Window/Presenter.h"
#include "Core/Window/WindowPresenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using qm::PresentationRequest;
using qm::Presenter;
using K = PresentationRequest::Kind;

TEST(Presenter, QueuesByPriorityAndAnswersOnce)
{
    const QList<PresentationRequest> catalogue = {
        {"tour", K::tourStep, 90, true}, {"palette", K::overlay, 50, false}, {"question", K::question, 20, true},
        {"sheetA", K::sheet, 10, true},  {"sheetB", K::sheet, 10, true},
    };
    struct Case {
        const char* name;
        QStringList submitted;     // in order
        QStringList queue;         // head first
        QString topSheet;
        bool modal, blocked;
    };
    const Case cases[] = {
        {"nothing", {}, {}, "", false, false},
        {"the palette alone keeps nothing still", {"palette"}, {"palette"}, "", false, false},
        {"a question over a sheet", {"sheetA", "question"}, {"question", "sheetA"}, "sheetA", true, false},
        {"equal priorities: the first to come shows", {"sheetB", "sheetA"}, {"sheetB", "sheetA"}, "sheetB", true, false},
        {"the tour blocks the content", {"sheetA", "tour"}, {"tour", "sheetA"}, "sheetA", true, true},
        {"an id outside the catalogue is a locking sheet below all",
         {"editor", "sheetA"}, {"sheetA", "editor"}, "sheetA", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Presenter presenter(catalogue);
        QSignalSpy changed(&presenter, &Presenter::changed);
        for (const QString& id : c.submitted)
            presenter.present(id, true);
        EXPECT_EQ(changed.count(), c.submitted.size());
        EXPECT_EQ(presenter.queuedIds(), c.queue);
        EXPECT_EQ(presenter.headId(), c.queue.value(0));
        EXPECT_EQ(presenter.topId(QStringLiteral("sheet")), c.topSheet);
        EXPECT_EQ(presenter.isModal(), c.modal);
        EXPECT_EQ(presenter.blocksContent(), c.blocked);
        // Submitting again changes nothing; withdrawing the head brings up the next.
        for (const QString& id : c.submitted)
            presenter.present(id, true);
        EXPECT_EQ(changed.count(), c.submitted.size());
        if (!c.queue.isEmpty()) {
            presenter.withdraw(c.queue.first());
            EXPECT_EQ(presenter.headId(), c.queue.value(1));
        }
        presenter.withdraw(QStringLiteral("absent"));
        EXPECT_EQ(changed.count(), c.submitted.size() + (c.queue.isEmpty() ? 0 : 1));
    }
}

// The main window's own requests follow the payloads it keeps, each in the queue before its own
// signal goes out.
TEST(Presenter, TheMainWindowsPayloadsSubmitTheirRequests)
{
    browsertest::TestSettings settings;
    auto browser = browsertest::openBrowser(qmtest::makeTempDir(QStringLiteral("presenter")), settings);
    qm::WindowPresenter& window = qm::WindowPresenter::of(*browser);
    bool queuedWhenTold = false;
    QObject::connect(&window, &qm::WindowPresenter::pendingTrashChanged,
                     [&] { queuedWhenTold = window.contains(qm::WindowPresenter::trash); });
    window.setPreviewItem(browsertest::file(QStringLiteral("a")));
    window.setRenameTargets(QStringList{});   // an empty list asks for nothing
    window.setPendingTrash(QStringList{QStringLiteral("/f/a")});
    window.setShowCommandCenter(true);
    EXPECT_TRUE(queuedWhenTold);
    EXPECT_EQ(window.queuedIds(), (QStringList{"palette", "trash", "preview"}));
    EXPECT_TRUE(window.isModal());
    window.cancelPendingTrash();
    window.setPreviewItem(std::nullopt);
    EXPECT_EQ(window.queuedIds(), QStringList{"palette"});
    EXPECT_FALSE(window.isModal());   // the palette keeps the keys, but locks nothing
    window.setTourActive(true);
    EXPECT_TRUE(window.blocksContent());
}

// Escape and Return go to the head alone; with nothing queued they are the content's.
TEST(Presenter, EscapeAndReturnAnswerTheHeadOnly)
{
    Presenter presenter({{"question", K::question, 20, true}, {"sheet", K::sheet, 10, true}});
    QSignalSpy answered(&presenter, &Presenter::answered);
    EXPECT_FALSE(presenter.answerHead(false));
    presenter.present(QStringLiteral("sheet"), true);
    presenter.present(QStringLiteral("question"), true);
    EXPECT_TRUE(presenter.answerHead(false));
    EXPECT_TRUE(presenter.answerHead(true));
    ASSERT_EQ(answered.count(), 2);
    EXPECT_EQ(answered[0], (QVariantList{QStringLiteral("question"), false}));
    EXPECT_EQ(answered[1], (QVariantList{QStringLiteral("question"), true}));
}

// Whether the palette is open or the tour runs is the queue's answer, whoever submitted the request.
TEST(Presenter, ThePaletteAndTheTourAreTheirRequests)
{
    browsertest::TestSettings settings;
    auto browser = browsertest::openBrowser(qmtest::makeTempDir(QStringLiteral("presenter")), settings);
    qm::WindowPresenter& window = qm::WindowPresenter::of(*browser);
    QSignalSpy palette(&window, &qm::WindowPresenter::showCommandCenterChanged);
    QSignalSpy tour(&window, &qm::WindowPresenter::tourActiveChanged);
    window.present(qm::WindowPresenter::palette, true);
    window.present(qm::WindowPresenter::tour, true);
    EXPECT_TRUE(window.showCommandCenter());
    EXPECT_TRUE(window.tourActive());
    window.withdraw(qm::WindowPresenter::palette);
    window.setTourActive(false);
    EXPECT_FALSE(window.showCommandCenter());
    EXPECT_FALSE(window.contains(qm::WindowPresenter::tour));
    EXPECT_EQ(palette.count(), 2);
    EXPECT_EQ(tour.count(), 2);
}
