// The move to the Trash as the review screen runs it, over a fake review and queue: which notice or
// dialog each plan gives, what is withdrawn, the refusals at submission, the outcome notices, a second
// press while checking, marks that change under a check, and a cancelled dialog.

#include "Views/Duplicates/DuplicateTrashFlow.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <QStringList>

using namespace qm;

namespace {

// Sets only the path and size, the two fields the tests vary. The default of 100 bytes keeps
// expected totals easy to follow: two ready copies read as "200 B".
ScannedFile trashFlowFile(const QString& path, qint64 bytes = 100)
{
    ScannedFile f;
    f.entry.path = path;
    f.entry.bytes = bytes;
    return f;
}

// A review and queue that answer only when the test says so.
struct TrashFlowFake {
    // One mark is set from the start, so begin() has something to check. The flow compares the
    // marks at the start of a check with those at its answer, not with the paths in the plan, so a
    // test may answer with other paths.
    QSet<QString> marked{QStringLiteral("/a/x")};
    bool pending = false;
    int plans = 0;
    // Holds the flow's callback until the test calls it, which leaves the flow in its checking
    // state for as long as a test needs. It is empty until begin() has asked for a plan.
    std::function<void(DuplicateTrashFlow::Plan)> planDone;
    std::optional<DuplicateTrashFlow::Plan> sentPlan;
    // Filled by confirm(). The test answers with a job id when the queue took the move, or with
    // nullopt when nothing was submitted.
    std::function<void(std::optional<QUuid>)> sendDone;
    std::optional<QString> refusal;
    QSet<QString> withdrawn;
    std::optional<DuplicateReview::Outcome> outcome;

    DuplicateTrashFlow::Port port()
    {
        // Every closure that reads or changes state captures this fake, so the fake must stay
        // where it is and outlive the flow. The tests declare it before the flow, which destroys
        // it after.
        DuplicateTrashFlow::Port p;
        p.marked = [this] { return marked; };
        p.hasPendingJob = [this] { return pending; };
        p.plan = [this](std::function<void(DuplicateTrashFlow::Plan)> done) {
            ++plans;
            planDone = std::move(done);
        };
        p.send = [this](const DuplicateTrashFlow::Plan& plan, std::function<void(std::optional<QUuid>)> done) {
            sentPlan = plan;
            sendDone = std::move(done);
        };
        p.sendRefusal = [this] { return refusal; };
        // Collects the withdrawn paths over all calls and also drops them from the marks, so the
        // flow sees a review that has really let go of them.
        p.withdraw = [this](const QSet<QString>& paths) {
            withdrawn.unite(paths);
            marked.subtract(paths);
        };
        // Nothing to collect here: a test puts the finished outcome straight into the field that
        // takeOutcome reads.
        p.harvest = [] {};
        // Hands the outcome over once and leaves nullopt behind, so a second report would find
        // nothing to tell.
        p.takeOutcome = [this] { return std::exchange(outcome, std::nullopt); };
        // Plain digits and a fixed unit keep the expected texts independent of the locale and of
        // the application's own size formatting.
        p.bytes = [](qint64 b) { return QString::number(b) + QStringLiteral(" B"); };
        p.breadcrumb = [](const QString& folder) { return folder; };
        return p;
    }
};

const QString g_trashFlowChanged = QStringLiteral(
    "Those copies have changed since the scan, so Quillmoor left them alone. Scan again to compare them as they are now.");
const QString g_trashFlowGone =
    QStringLiteral("Those copies are no longer on the disk. They have been taken out of the results.");

} // namespace

TEST(DuplicateTrashFlow, EachPlanGivesItsDialogOrNotice)
{
    struct Case {
        const char* name;
        // How many files of each kind the plan carries; the loops below turn them into paths.
        int ready, missing, changed;
        QString notice;       // empty: no notice
        bool dialog;
        int withdrawn;
        bool changedParagraph;
    };
    // Any ready copy brings the dialog and no notice. With none ready, a changed copy decides the
    // notice even when others are missing, yet the missing ones are still withdrawn: one missing
    // and one changed give the changed text and one withdrawal.
    const Case cases[] = {
        {"only missing copies", 0, 2, 0, g_trashFlowGone, false, 2, false},
        {"only changed copies", 0, 0, 2, g_trashFlowChanged, false, 0, false},
        {"missing and changed", 0, 1, 1, g_trashFlowChanged, false, 1, false},
        {"ready and changed", 2, 0, 1, {}, true, 0, true},
        {"ready and missing", 1, 2, 0, {}, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFlowFake fake;
        DuplicateTrashFlow flow(fake.port());
        flow.begin();
        ASSERT_TRUE(flow.checking());
        DuplicateTrashFlow::Plan plan;
        // The prefixes r, m and c keep the paths distinct, so the size of the withdrawn set equals
        // the number of missing files.
        for (int i = 0; i < c.ready; ++i)
            plan.ready.append(trashFlowFile(QStringLiteral("/a/r%1").arg(i)));
        for (int i = 0; i < c.missing; ++i)
            plan.missing.append(trashFlowFile(QStringLiteral("/a/m%1").arg(i)));
        for (int i = 0; i < c.changed; ++i)
            plan.changed.append(trashFlowFile(QStringLiteral("/a/c%1").arg(i)));
        fake.planDone(plan);
        EXPECT_FALSE(flow.checking());
        // An absent notice becomes an empty string, which is how the table writes "no notice".
        EXPECT_EQ(flow.notice() ? flow.notice()->text : QString(), c.notice);
        if (flow.notice()) {
            EXPECT_EQ(flow.notice()->tone, DuplicateNotice::Tone::warning);
        }
        EXPECT_EQ(flow.confirming().has_value(), c.dialog);
        EXPECT_EQ(fake.withdrawn.size(), c.withdrawn);
        if (c.dialog) {
            EXPECT_EQ(flow.title(), c.ready == 1 ? QStringLiteral("Move 1 copy to Trash?")
                                                 : QStringLiteral("Move %1 copies to Trash?").arg(c.ready));
            // Blank lines part the dialog's paragraphs: the amount comes first and the line about
            // changed copies, when there is one, last.
            const QStringList paragraphs = flow.message().split(QStringLiteral("\n\n"));
            EXPECT_EQ(paragraphs.first(), QStringLiteral("%1 B will be moved to the Trash. You can put the files back "
                                                         "from there, or undo with Ctrl+Z.").arg(100 * c.ready));
            // Compares the match with the expected flag, so the paragraph must be there when a
            // copy changed and must also be absent when none did.
            EXPECT_EQ(paragraphs.last() == QStringLiteral("1 copy has changed since the scan and will be left alone."),
                      c.changedParagraph);
        }
    }
}

TEST(DuplicateTrashFlow, SubmissionAndOutcomeNotices)
{
    struct Case {
        const char* name;
        std::optional<QUuid> job;
        std::optional<QString> refusal;
        std::optional<DuplicateReview::Outcome> outcome;
        QString notice;
        // Not looked at when the expected notice is empty, as in the last case.
        DuplicateNotice::Tone tone;
        QStringList detail;
    };
    // Taken from the review itself, so the test checks that its wording is passed on unaltered and
    // does not break when the wording changes.
    const QString keeperGone = DuplicateReview::refusalText();
    // Without a job the refusal text is shown if there is one, otherwise the general sentence.
    // With a job the outcome decides: failures give a warning that lists them, freed bytes alone
    // give the good tone, and zero bytes without failures say nothing.
    const Case cases[] = {
        {"a keeper changed at send", std::nullopt, keeperGone, std::nullopt, keeperGone, DuplicateNotice::Tone::warning, {}},
        {"the queue refused", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Nothing could be moved to the Trash."),
         DuplicateNotice::Tone::warning, {}},
        {"some copies failed", QUuid::createUuid(), std::nullopt,
         DuplicateReview::Outcome{300, {QStringLiteral("x: denied"), QStringLiteral("y: busy")}},
         QStringLiteral("300 B moved to the Trash. 2 copies could not be moved."), DuplicateNotice::Tone::warning,
         {QStringLiteral("x: denied"), QStringLiteral("y: busy")}},
        {"nothing freed, one failure", QUuid::createUuid(), std::nullopt, DuplicateReview::Outcome{0, {QStringLiteral("z")}},
         QStringLiteral("0 B moved to the Trash. 1 copy could not be moved."), DuplicateNotice::Tone::warning,
         {QStringLiteral("z")}},
        {"all moved", QUuid::createUuid(), std::nullopt, DuplicateReview::Outcome{500, {}},
         QStringLiteral("500 B moved to the Trash."), DuplicateNotice::Tone::good, {}},
        {"moved nothing, no failure", QUuid::createUuid(), std::nullopt, DuplicateReview::Outcome{0, {}}, {},
         DuplicateNotice::Tone::good, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashFlowFake fake;
        DuplicateTrashFlow flow(fake.port());
        flow.begin();
        fake.planDone({{trashFlowFile(QStringLiteral("/a/x"))}, {}, {}, {}});
        ASSERT_TRUE(flow.confirming());
        flow.confirm();
        // The dialog closes as soon as the plan is handed over, before the queue has answered.
        EXPECT_FALSE(flow.confirming());
        ASSERT_TRUE(fake.sentPlan);
        EXPECT_EQ(fake.sentPlan->ready.size(), 1);
        // Refusal and outcome are in place before the answer, because the flow may read them
        // during the callback.
        fake.refusal = c.refusal;
        fake.outcome = c.outcome;
        // A job counts as pending while its id is delivered and as finished before report() runs.
        // Without a job it stays false, and the notice from the refusal must survive the report.
        fake.pending = c.job.has_value();
        fake.sendDone(c.job);
        fake.pending = false;
        flow.report();
        EXPECT_EQ(flow.notice() ? flow.notice()->text : QString(), c.notice);
        if (flow.notice()) {
            EXPECT_EQ(flow.notice()->tone, c.tone);
            EXPECT_EQ(flow.notice()->detail, c.detail);
        }
        EXPECT_EQ(fake.marked.size(), 1);   // the marks are the review's to drop, never the flow's
    }
}

TEST(DuplicateTrashFlow, PressesWhileBusyMarksChangingAndCancelling)
{
    TrashFlowFake fake;
    DuplicateTrashFlow flow(fake.port());
    flow.begin();
    flow.begin();   // a second press while the first check runs
    EXPECT_EQ(fake.plans, 1);

    // Marked another copy while the disk was read: the answer is dropped and the check runs again.
    fake.marked.insert(QStringLiteral("/b/y"));
    fake.planDone({{trashFlowFile(QStringLiteral("/a/x"))}, {}, {}, {}});
    EXPECT_EQ(fake.plans, 2);
    EXPECT_TRUE(flow.checking());
    EXPECT_FALSE(flow.confirming());
    // This answers the second check. The marks are the same as when that check began, so its plan
    // is accepted and the dialog covers both copies.
    fake.planDone({{trashFlowFile(QStringLiteral("/a/x")), trashFlowFile(QStringLiteral("/b/y"))}, {}, {}, {}});
    ASSERT_TRUE(flow.confirming());
    EXPECT_EQ(flow.title(), QStringLiteral("Move 2 copies to Trash?"));

    // Cancelled: nothing sent, every mark kept, and a later press checks afresh.
    flow.cancel();
    EXPECT_FALSE(flow.confirming());
    EXPECT_FALSE(fake.sentPlan);
    EXPECT_EQ(fake.marked.size(), 2);
    EXPECT_TRUE(fake.withdrawn.isEmpty());
    // The cancelled dialog leaves no plan to reuse: the count goes from 2 to 3.
    flow.begin();
    EXPECT_EQ(fake.plans, 3);

    // An earlier job still pending: a press does nothing.
    TrashFlowFake busy;
    // Set before the press, since begin() must turn back before it asks for a plan.
    busy.pending = true;
    DuplicateTrashFlow blocked(busy.port());
    blocked.begin();
    EXPECT_EQ(busy.plans, 0);
    EXPECT_FALSE(blocked.checking());
}

TEST(DuplicateTrashFlow, PlacesNameTheFoldersTheCopiesComeFrom)
{
    struct Case {
        const char* name;
        QStringList paths;
        // nullopt means there is no list at all, which differs from an empty text.
        std::optional<QString> lines;
    };
    // Larger counts come first and equal counts go by label, so three from /m/b stand above one
    // from /m/a. At most three folders are named: five leave "2 more", while exactly three have no
    // closing line.
    const Case cases[] = {
        {"no copies", {}, std::nullopt},
        {"three in one folder, one in another",
         {"/m/b/1", "/m/a/2", "/m/b/3", "/m/b/4"},
         QStringLiteral("3 × /m/b\n1 × /m/a")},
        {"five folders: three lines, by label, then the rest",
         {"/e/1", "/c/1", "/a/1", "/d/1", "/b/1"},
         QStringLiteral("1 × /a\n1 × /b\n1 × /c\n…and 2 more folders")},
        {"exactly three folders", {"/c/1", "/a/1", "/b/1"}, QStringLiteral("1 × /a\n1 × /b\n1 × /c")},
        {"a file at the root", {"/top"}, QStringLiteral("1 × /")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ScannedFile> files;
        for (const QString& p : c.paths)
            files.append(trashFlowFile(p));
        // The label function returns the folder path unchanged, so the lines show the grouping
        // itself.
        EXPECT_EQ(DuplicateTrashFlow::places(files, [](const QString& f) { return f; }), c.lines);
    }
    // Folders whose labels agree count together.
    const auto sameLabel = [](const QString&) { return QStringLiteral("Home"); };
    // Grouping goes by label and not by path: /x and /y both read Home and give one line with 2.
    EXPECT_EQ(DuplicateTrashFlow::places({trashFlowFile("/x/1"), trashFlowFile("/y/2")}, sameLabel),
              QStringLiteral("2 × Home"));
}
