// The batch-rename sheet's model: the 0.15 s wait that turns a burst of typing into one engine run,
// Rename held back until the newest run delivers, the four pairs of five files with one clash, and
// the cards' selection and bounds.
#include "BatchRename/BatchRenameModel.h"
#include "Core/Rename/RenameRecipeStore.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <deque>

using qm::BatchRenameModel;
using qm::FileOperationQueue;

namespace {

// A model whose waits are held here until the test lets them run, whose submissions are recorded,
// and whose engine is the real one on the pool.
struct Fixture {
    struct Wait {
        std::chrono::milliseconds delay;
        std::function<void()> work;
    };
    std::deque<Wait> waits;
    QList<QList<FileOperationQueue::RenameRequest>> submitted;
    qm::Defaults defaults{qmtest::makeTempDir("renamemodel") + "/defaults.plist"};
    qm::RenameRecipeStore recipes{defaults};
    std::unique_ptr<BatchRenameModel> model;
    QString root = qmtest::makeTempDir("batch");

    Fixture()
    {
        auto env = BatchRenameModel::Environment::standard();
        env.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            waits.push_back({delay, std::move(work)});
        };
        env.submit = [this](const QList<FileOperationQueue::RenameRequest>& renames) { submitted.append(renames); };
        env.recipes = &recipes;
        model = std::make_unique<BatchRenameModel>(std::move(env));
    }
    QStringList files(const QStringList& names)
    {
        QStringList out;
        for (const QString& name : names) {
            out.append(root + "/" + name);
            EXPECT_TRUE(qmtest::writeFile(out.last(), "x"));
        }
        return out;
    }
    // Lets every held wait run, in order, then waits for the engine's answer.
    void runWaits()
    {
        while (!waits.empty()) {
            Wait w = std::move(waits.front());
            waits.pop_front();
            w.work();
        }
        ASSERT_TRUE(qmtest::waitUntil([&] { return !model->isCalculating(); }));
    }
};

} // namespace

TEST(BatchRenameModel, ABurstOfTypingGivesOneRunAfterTheLastKeyAndRenameWaitsForIt)
{
    Fixture f;
    f.model->setPaths(f.files({"abc.txt", "x.txt"}));
    EXPECT_FALSE(f.model->canRename()) << "nothing delivered yet";
    ASSERT_EQ(f.waits.size(), 1u);
    EXPECT_EQ(f.waits.front().delay, std::chrono::milliseconds(0)) << "the first run starts at once";
    f.runWaits();
    EXPECT_EQ(f.model->runsStarted(), 1);
    EXPECT_EQ(f.model->status(), "No name changes yet.");
    EXPECT_EQ(f.model->renameTitle(), "Nothing to rename");

    // "a", "b", "c" typed into the find field, then the replacement.
    for (const QString typed : {"a", "ab", "abc"}) {
        f.model->setStepField(0, "find", typed);
        EXPECT_TRUE(f.model->isCalculating());
        EXPECT_FALSE(f.model->canRename());
    }
    f.model->setStepField(0, "replace", "z");
    ASSERT_EQ(f.waits.size(), 4u);
    for (const auto& w : f.waits)
        EXPECT_EQ(w.delay, BatchRenameModel::editDelay);
    f.runWaits();
    EXPECT_EQ(f.model->runsStarted(), 2) << "the superseded waits started nothing";
    EXPECT_TRUE(f.model->canRename());
    EXPECT_EQ(f.model->renameTitle(), "Rename 1 file");
    EXPECT_EQ(f.model->result().changing[0].proposed, "z.txt");

    // An edit that leaves the step as it was schedules nothing.
    f.model->setStepField(0, "replace", "z");
    EXPECT_TRUE(f.waits.empty());
}

TEST(BatchRenameModel, FiveFilesWithOneClashSubmitExactlyFourPairs)
{
    Fixture f;
    const QStringList paths = f.files({"a1.txt", "a2.txt", "b.txt", "c.txt", "d.txt"});
    f.model->setPaths(paths);
    f.model->setStepField(0, "find", "[0-9]");
    f.model->setStepField(0, "useRegex", true);
    f.model->addStep("prefix");
    f.model->setStepField(1, "stepText", "x_");
    f.runWaits();
    EXPECT_EQ(f.model->conflictCount(), 1);
    EXPECT_EQ(f.model->conflictsText(), "1 conflict");
    EXPECT_TRUE(f.model->statusIsWarning());
    EXPECT_EQ(f.model->status(), "1 file is skipped because the name is already taken.");
    EXPECT_EQ(f.model->renameTitle(), "Rename 4 files");
    int dismissed = 0;
    QObject::connect(f.model.get(), &BatchRenameModel::dismissed, [&] { ++dismissed; });
    f.model->rename();
    ASSERT_EQ(f.submitted.size(), 1);
    QStringList pairs;
    for (const auto& r : f.submitted[0])
        pairs.append(QFileInfo(r.path).fileName() + ">" + r.newName);
    EXPECT_EQ(pairs, (QStringList{"a1.txt>x_a.txt", "b.txt>x_b.txt", "c.txt>x_c.txt", "d.txt>x_d.txt"}));
    EXPECT_EQ(dismissed, 1);
}

TEST(BatchRenameModel, CardsOpenOneAtATimeAndSteppersStayInRange)
{
    Fixture f;
    f.model->setPaths({f.root + "/one/a.txt", f.root + "/two/b.txt", f.root + "/two/c.txt"});
    EXPECT_EQ(f.model->title(), "Rename 3 files");
    EXPECT_EQ(f.model->foldersLine(), "2 folders");
    EXPECT_FALSE(f.model->selectedStep()) << "the first card starts closed";

    f.model->addStep("sequence");
    const QUuid added = f.model->pipeline()[1].id;
    EXPECT_EQ(f.model->selectedStep(), added) << "a new step's card opens";
    f.model->selectStep(1);
    EXPECT_FALSE(f.model->selectedStep()) << "tapping the open card closes it";
    f.model->selectStep(0);
    f.model->selectStep(1);
    EXPECT_EQ(f.model->selectedStep(), added);

    f.model->setStepField(1, "start", 200000);
    f.model->setStepField(1, "padding", 0);
    EXPECT_EQ(f.model->pipeline()[1].start, 100000);
    EXPECT_EQ(f.model->pipeline()[1].padding, 1);
    f.model->setStepField(1, "padding", 99);
    EXPECT_EQ(f.model->pipeline()[1].padding, 8);

    f.model->removeStep(1);
    f.model->removeStep(0);
    EXPECT_EQ(f.model->stepCount(), 0);
    f.runWaits();
    EXPECT_TRUE(f.model->result().changing.isEmpty());

    // A recipe loaded replaces the whole pipeline and recalculates after the wait.
    f.recipes.save("Numbered", {qm::RenameStep::make(qm::RenameStep::Kind::sequence)});
    f.model->loadRecipe(0);
    ASSERT_EQ(f.model->stepCount(), 1);
    ASSERT_EQ(f.waits.size(), 1u);
    EXPECT_EQ(f.waits.front().delay, BatchRenameModel::editDelay);
}
