// The control panel's and the operations section's decisions, case by case: the status line and
// its button, a job row's detail and count, a history row's trailing control, the tabs' badges and
// clicks, the stacked body's heights, and the paste sheet's selection.
#include "ControlPanel/PanelRules.h"
#include "CopyQueue/PasteSelection.h"
#include "Platform/Defaults.h"
#include "Operations/OperationsRules.h"
#include "Core/Format/ByteFormat.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>


#include <numeric>
#include <vector>

using namespace qm;
using Section = ControlPanelStore::Section;

namespace {

// An extraction whose plan writes `files` files.
class PlanOf : public ExtractionWork {
public:
    explicit PlanOf(std::int64_t files) : m_files(files) {}
    QString archive() const override { return QStringLiteral("/tmp/Photos.zip"); }
    QString destinationRoot() const override { return QStringLiteral("/tmp/Photos"); }
    QString container() const override { return QStringLiteral("/tmp"); }
    std::int64_t fileCount() const override { return m_files; }
    std::int64_t uncompressedBytes() const override { return 0; }
    ExtractionOutcome run(const CancelToken&, const std::function<void(const ExtractionProgress&)>&) const override { return {}; }

private:
    std::int64_t m_files;
};

OperationJob jobOf(FileOperationKind kind, int steps, std::int64_t completed = 0)
{
    OperationJob job;
    job.id = QUuid::createUuid();
    job.kind = kind;
    for (int i = 0; i < steps; ++i)
        job.steps.append({QStringLiteral("/src/item%1").arg(i), QStringLiteral("/dst/item%1").arg(i), 0});
    job.completed = completed;
    job.state = OperationState::running;
    return job;
}

} // namespace

TEST(OperationsRules, StatusAndButtonFollowTheQueue)
{
    OperationJob extraction = jobOf(FileOperationKind::extract, 0, 4);
    extraction.extraction = std::make_shared<PlanOf>(40);
    struct Case {
        const char* name;
        OperationsInput input;
        OperationsStatus::Kind kind;
        QString text;
        OperationsStatus::Button button;
    };
    const std::vector<Case> cases = {
        {"idle", {}, OperationsStatus::Kind::idle, "Idle", OperationsStatus::Button::none},
        // The copy queue alone changes nothing on the status line.
        {"copy queue only", {std::nullopt, 0, 0, 0, false}, OperationsStatus::Kind::idle, "Idle", OperationsStatus::Button::none},
        {"two waiting and paused", {std::nullopt, 2, 2, 0, true}, OperationsStatus::Kind::paused, "Paused",
         OperationsStatus::Button::resume},
        // Waiting while the queue is not paused is not "Paused".
        {"waiting unpaused", {std::nullopt, 2, 2, 0, false}, OperationsStatus::Kind::waiting, "Waiting",
         OperationsStatus::Button::pause},
        {"all done", {std::nullopt, 0, 3, 3, false}, OperationsStatus::Kind::recent, "Recent",
         OperationsStatus::Button::clearFinished},
        {"cleared with history", {std::nullopt, 0, 0, 3, false}, OperationsStatus::Kind::recent, "Recent",
         OperationsStatus::Button::none},
        {"running copy", {jobOf(FileOperationKind::copy, 10, 3), 1, 1, 0, false}, OperationsStatus::Kind::running,
         "Copying 3/10", OperationsStatus::Button::pause},
        // An extraction has no steps: its files count over the plan's count.
        {"extraction without steps", {extraction, 1, 1, 0, false}, OperationsStatus::Kind::running, "Extracting 4/40",
         OperationsStatus::Button::pause},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OperationsStatus status = OperationsRules::status(c.input);
        EXPECT_EQ(status.kind, c.kind);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.button, c.button);
    }
    EXPECT_DOUBLE_EQ(OperationsRules::status({extraction, 1, 1, 0, false}).fraction, 0.1);
}

TEST(OperationsRules, JobDetailAndCount)
{
    OperationJob trash = jobOf(FileOperationKind::trash, 25);
    OperationJob copy = jobOf(FileOperationKind::copy, 1);
    copy.destinationFolder = QStringLiteral("/home/me/Music");
    OperationJob working = copy;
    working.currentName = QStringLiteral("track 01.flac");
    OperationJob extraction = jobOf(FileOperationKind::extract, 0, 7);
    extraction.extraction = std::make_shared<PlanOf>(12);
    extraction.destinationFolder = QStringLiteral("/tmp");
    struct Case {
        const char* name;
        OperationJob job;
        QString headline;
        QString detail;
        QString count;
    };
    const Case cases[] = {
        {"trash waiting", trash, "Moving to Trash 25 items", "waiting", "0/25"},
        {"copy to a folder", copy, "Copying item0", "Music", "0/1"},
        {"copy under way", working, "Copying item0", "track 01.flac", "0/1"},
        {"extraction", extraction, "Extracting Photos.zip", "tmp", "7/12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verb(c.job.kind) + " " + c.job.title(), c.headline);
        EXPECT_EQ(OperationsRules::jobDetail(c.job), c.detail);
        EXPECT_EQ(OperationsRules::jobCount(c.job), c.count);
    }
}

// A running copy whose sizes are known says how many bytes of how many, the speed and the time
// left; before a second has passed only the bytes; a job with no sizes, or not running, says nothing.
TEST(OperationsRules, ARunningCopyShowsItsBytesSpeedAndTimeLeft)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    OperationJob copy = jobOf(FileOperationKind::copy, 2);
    copy.steps[0].bytes = 30'000'000;
    copy.steps[1].bytes = 18'000'000;
    copy.bytesDone = 10'000'000;
    copy.stepBytes = 2'000'000;
    copy.startedAt = start;
    OperationJob paused = copy;
    paused.state = OperationState::paused;
    OperationJob unsized = jobOf(FileOperationKind::copy, 2);
    unsized.startedAt = start;
    const QString bytes = QStringLiteral("%1 of %2").arg(ByteFormat::string(12'000'000), ByteFormat::string(48'000'000));
    const QString speed = ByteFormat::string(6'000'000) + QStringLiteral("/s");
    struct Case {
        const char* name;
        OperationJob job;
        int seconds;
        QString text;
    };
    const Case cases[] = {
        {"two seconds in", copy, 2, bytes + QStringLiteral(" \u00b7 ") + speed + QStringLiteral(" \u00b7 6 seconds left")},
        {"just started", copy, 0, bytes},
        {"paused", paused, 2, QString()},
        {"no sizes yet", unsized, 2, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OperationsRules::jobTransfer(c.job, start.addSecs(c.seconds)), c.text);
    }
}

TEST(OperationsRules, HistoryTrailingControlAndLength)
{
    const LandedPair moved{QStringLiteral("/a/x"), QStringLiteral("/b/x")};
    struct Case {
        const char* name;
        bool undone;
        bool stale;
        bool isUndo;
        bool landed;
        OperationsRules::Trailing trailing;
    };
    const Case cases[] = {
        {"undone", true, false, false, true, OperationsRules::Trailing::undoneText},
        {"stale", false, true, false, true, OperationsRules::Trailing::none},
        {"redo of an undo", false, false, true, true, OperationsRules::Trailing::redo},
        {"undo", false, false, false, true, OperationsRules::Trailing::undo},
        {"nothing landed", false, false, false, false, OperationsRules::Trailing::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OperationRecord record;
        record.undone = c.undone;
        record.stale = c.stale;
        if (c.isUndo)
            record.reverses = QUuid::createUuid();
        if (c.landed)
            record.landed = {moved};
        EXPECT_EQ(OperationsRules::trailing(record), c.trailing);
    }
    EXPECT_EQ(OperationsRules::shownHistory(30), 12);
    EXPECT_EQ(OperationsRules::shownHistory(5), 5);
    EXPECT_EQ(OperationsRules::shownHistory(0), 0);
}

TEST(PanelRules, Badges)
{
    struct Case {
        const char* name;
        Section section;
        std::optional<int> shelfPaths;
        int activeJobs;
        int queued;
        std::optional<int> badge;
    };
    const Case cases[] = {
        {"jobs plus queued files", Section::operations, std::nullopt, 2, 3, 5},
        {"queued files only", Section::operations, std::nullopt, 0, 4, 4},
        {"no operations", Section::operations, 9, 0, 0, std::nullopt},
        {"shelf paths", Section::shelf, 7, 2, 3, 7},
        {"empty shelf", Section::shelf, 0, 0, 0, std::nullopt},
        {"no shelf", Section::shelf, std::nullopt, 0, 0, std::nullopt},
        {"details never", Section::details, 3, 3, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelRules::badge(c.section, c.shelfPaths, c.activeJobs, c.queued), c.badge);
    }
}

TEST(PanelRules, TabClicksAndStackedHeights)
{
    // Additive with split on or Ctrl held; Alt or Shift alone do not add.
    EXPECT_TRUE(PanelRules::additive(true, Qt::NoModifier));
    EXPECT_TRUE(PanelRules::additive(false, Qt::ControlModifier));
    EXPECT_FALSE(PanelRules::additive(false, Qt::NoModifier));
    EXPECT_FALSE(PanelRules::additive(false, Qt::AltModifier | Qt::ShiftModifier));

    Defaults defaults(qmtest::makeTempDir() + "/panel.plist");
    ControlPanelStore store(defaults, true, {});
    const QList<Section> three{Section::details, Section::shelf, Section::operations};
    struct Case {
        const char* name;
        QList<Section> sections;
        double body;
        int handles;
        double available;
    };
    const Case cases[] = {
        {"three sections", three, 800, 2, 782},
        {"two sections", {Section::shelf, Section::operations}, 600, 1, 591},
        {"a body shorter than the handles", three, 10, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelRules::Stack stack = PanelRules::stack(store, c.sections, c.body);
        EXPECT_EQ(stack.handles, c.handles);
        EXPECT_DOUBLE_EQ(stack.available, c.available);
        ASSERT_EQ(stack.heights.size(), c.sections.size());
        // The blocks and the handles fill the body exactly (or all are 0 when it is too short).
        const double sum = std::accumulate(stack.heights.begin(), stack.heights.end(), 0.0);
        EXPECT_NEAR(sum + PanelRules::handleHeight * stack.handles, std::max(c.body, PanelRules::handleHeight * c.handles), 1e-6);
        for (double h : stack.heights)
            EXPECT_GE(h, 0);
    }
    EXPECT_EQ(PanelRules::stack(store, three, 10).heights, (QList<double>{0, 0, 0}));
}

TEST(PasteSelection, TicksFollowTheRules)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    PasteSelection s;
    s.open({a, b, c});
    // All ticked on opening: Select All has nothing to add, the label counts three.
    EXPECT_EQ(s.chosen(), (QSet<QUuid>{a, b, c}));
    EXPECT_FALSE(s.canSelectAll());
    EXPECT_EQ(PasteSelection::pasteLabel(int(s.chosen().size())), "Paste 3 Items Here");
    // Untick two: "Paste Here"; untick the last: nothing to paste.
    s.toggle(a);
    s.toggle(b);
    EXPECT_EQ(PasteSelection::pasteLabel(int(s.chosen().size())), "Paste Here");
    EXPECT_TRUE(s.canSelectAll());
    s.toggle(c);
    EXPECT_FALSE(s.canPaste(true));
    EXPECT_FALSE(s.canSelectNone());
    s.selectAll();
    EXPECT_TRUE(s.canPaste(true));
    EXPECT_FALSE(s.canPaste(false));   // a window that cannot receive files

    // A missing entry is never ticked: not by the check, a click or Select All.
    s.setMissing({b});
    EXPECT_EQ(s.chosen(), (QSet<QUuid>{a, c}));
    s.toggle(b);
    EXPECT_FALSE(s.isChosen(b));
    s.selectNone();
    s.selectAll();
    EXPECT_EQ(s.chosen(), (QSet<QUuid>{a, c}));
    EXPECT_FALSE(s.canSelectAll());
    // Back on disk, it is choosable but not ticked again by itself.
    s.setMissing({});
    EXPECT_FALSE(s.isChosen(b));
    EXPECT_TRUE(s.canSelectAll());

    // A change of the queue drops only the ticks of entries that left; nothing new gets ticked.
    const QUuid d = QUuid::createUuid();
    s.entriesChanged({a, d});
    EXPECT_EQ(s.chosen(), (QSet<QUuid>{a}));

    // Every entry missing: Select All, Select None and paste all off.
    s.setMissing({a, d});
    EXPECT_FALSE(s.canSelectAll());
    EXPECT_FALSE(s.canSelectNone());
    EXPECT_FALSE(s.canPaste(true));
}
