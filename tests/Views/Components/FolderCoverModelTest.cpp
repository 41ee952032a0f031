/*
 * Drives FolderCoverModel against a fake cover source and checks which items may become covers,
 * how a listing is identified, when a search starts and what reading is reported. The fixture
 * installs the fake as the shared CoverSource; searches started by the model are recorded there,
 * and a test answers one by calling its `done`. A search does not have to exist when setItems
 * returns, so the tests wait for it before they touch the record. Side, tint, kind and reporting
 * are set before the items wherever the first search or report depends on them.
 */
#include "ComponentFakes.h"
#include "support/TestSupport.h"

#include "Views/Components/FolderCoverModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace qm;
using namespace std::chrono_literals;

namespace {

// Makes an item whose path follows from its name, so different names give different paths and
// equal names equal ones. A package such as d.app is a directory too, because isDirectory follows
// from the folder kind alone.
FileItem entry(const QString& name, FileKind kind, bool package = false)
{
    FileItem item;
    item.path = QStringLiteral("/listing/") + name;
    item.name = name;
    item.kind = kind;
    item.isDirectory = kind == FileKind::folder;
    item.isPackage = package;
    return item;
}

// The source is global state, so TearDown takes the fake out again before another test can meet
// it. The fixture keeps its own shared pointer, through which the tests read the recorded calls
// and fill the memo.
class FolderCoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        covers = std::make_shared<qmtest::FakeCovers>();
        CoverSource::setShared(covers);
    }
    void TearDown() override { CoverSource::setShared(nullptr); }
    std::shared_ptr<qmtest::FakeCovers> covers;
};

} // namespace

TEST_F(FolderCoverTest, CandidatesAndTheirDigest)
{
    QList<FileItem> listing{entry("a", FileKind::folder), entry("b.zip", FileKind::archive), entry("c.png", FileKind::image),
                            entry("d.app", FileKind::folder, true), entry("e.mp3", FileKind::audio),
                            entry("f.rs", FileKind::code), entry("g.pdf", FileKind::document)};
    QStringList kept;
    for (const FileItem& item : FolderCoverModel::candidates(listing))
        kept.append(item.name);
    // The plain folder, the archive and the code file drop out and the rest keep their order.
    // d.app stays although its kind is folder, since it is a package.
    EXPECT_EQ(kept, (QStringList{"c.png", "d.app", "e.mp3", "g.pdf"}));

    QList<FileItem> many;
    for (int i = 0; i < 700; ++i)
        many.append(entry(QStringLiteral("%1.jpg").arg(i), FileKind::image));
    // Candidates are capped: 700 images give 600.
    EXPECT_EQ(FolderCoverModel::candidates(many).size(), 600);

    // The identity is 128 bits of the paths in order: order, splits and content all count.
    const auto digest = [](std::initializer_list<const char*> names) {
        QList<FileItem> items;
        for (const char* n : names)
            items.append(entry(QString::fromLatin1(n), FileKind::image));
        return FolderCoverModel::digest(items);
    };
    // 16 bytes are the 128 bits.
    EXPECT_EQ(digest({"a", "b"}).size(), 16);
    EXPECT_EQ(digest({"a", "b"}), digest({"a", "b"}));
    EXPECT_NE(digest({"a", "b"}), digest({"b", "a"}));
    EXPECT_NE(digest({"ab"}), digest({"a", "b"}));
    EXPECT_NE(digest({}), digest({"a"}));
}

TEST_F(FolderCoverTest, SearchesOncePerIdentityAndDropsStaleAnswers)
{
    FolderCoverModel model;
    const QList<FileItem> first{entry("1.png", FileKind::image), entry("2.png", FileKind::image)};
    model.setItems(first);
    // Waiting comes first because the search starts from a queued restart; indexing `searches` any
    // earlier would read past its end.
    ASSERT_TRUE(qmtest::waitUntil([&] { return covers->searches.size() == 1; }));
    EXPECT_FALSE(model.searched());

    // The same listing again, and a redraw with the same tint: no new search.
    model.setItems(first);
    model.setTint(model.tint());
    ASSERT_TRUE(qmtest::drainGlobalPool()); // the queued restart has run
    EXPECT_EQ(covers->searches.size(), 1u);

    // Another tint: a new search; the first one's late answer is dropped.
    model.setTint(QColor(Qt::red));
    ASSERT_TRUE(qmtest::waitUntil([&] { return covers->searches.size() == 2; }));
    // The answers are given out of order on purpose. The first search belongs to the old tint, so
    // its cover must neither be taken nor mark the model as searched; only the second answer does.
    covers->searches[0].done({{first[0], Cover::Style::picture}});
    EXPECT_FALSE(model.searched());
    covers->searches[1].done({{first[0], Cover::Style::picture}, {first[1], Cover::Style::page}});
    EXPECT_TRUE(model.searched());
    ASSERT_EQ(model.covers().size(), 2);
    ASSERT_EQ(model.cards().size(), 2);
    EXPECT_EQ(model.cards()[0].toMap()[QStringLiteral("z")].toInt(), 2); // the first cover lies on top
}

TEST_F(FolderCoverTest, RememberedCoversShowAtOnceAndReportTheirReading)
{
    const QList<FileItem> listing{entry("1.png", FileKind::image)};
    // Filled before setItems, under the key of the same listing, so the model finds the covers
    // remembered and never asks for a search.
    covers->memo[qmtest::FakeCovers::keyOf(listing)] = {{listing[0], Cover::Style::picture}};
    FolderCoverModel model;
    model.setSide(120);
    model.setReports(true);
    QSignalSpy reported(&model, &FolderCoverModel::readingReported);
    model.setItems(listing);
    ASSERT_TRUE(qmtest::waitUntil([&] { return model.searched(); }));
    EXPECT_TRUE(covers->searches.empty());
    ASSERT_EQ(reported.count(), 1);
    // One cover is read at the full side; a fan would be read at the 74-point card size.
    EXPECT_EQ(reported[0][0].toMap()[QStringLiteral("side")].toInt(), 120);
}

TEST_F(FolderCoverTest, EmptyListingReportsTheMarkReadingAfterItsPatience)
{
    // `kind` is an int with -1 for no kind. `asked` is the colour the mark reading is requested
    // for, and `hasReading` tells whether the reported value is valid.
    struct Case {
        const char* name;
        int kind;
        QColor tint;
        std::optional<quint32> asked;
        bool hasReading;
    };
    const std::vector<Case> cases = {
        {"code kind: teal, whatever the tint", int(FileKind::code), QColor(Qt::red), 0x4FD1C5, true},
        {"folder kind: grey, no reading", int(FileKind::folder), QColor(Qt::red), 0x8E8E93, false},
        {"no kind: the tint", -1, QColor(0x33, 0x99, 0xFF), 0x3399FF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives for the whole test, not for one case; without clearing it, the second
        // case would count two requests.
        covers->markAsked.clear();
        FolderCoverModel model;
        model.setReportPatience(10ms);
        model.setReports(true);
        model.setKind(c.kind);
        model.setTint(c.tint);
        QSignalSpy reported(&model, &FolderCoverModel::readingReported);
        // A code file is no candidate, so no cover can come of this listing, yet the model still
        // runs a search and waits for its empty answer.
        model.setItems({entry("x.rs", FileKind::code)});
        ASSERT_TRUE(qmtest::waitUntil([&] { return !covers->searches.empty(); }));
        covers->searches.back().done({});
        // Emptied so that the next case's wait ends on its own search, not on this one.
        covers->searches.clear();
        EXPECT_TRUE(model.searched());
        EXPECT_EQ(reported.count(), 0); // the patience first
        ASSERT_TRUE(qmtest::waitUntil([&] { return reported.count() == 1; }));
        ASSERT_EQ(covers->markAsked.size(), 1u);
        EXPECT_EQ(covers->markAsked[0], *c.asked);
        // The grey folder kind still reports once, but with an invalid value: having no reading is
        // an answer too.
        EXPECT_EQ(reported[0][0].isValid(), c.hasReading);
    }
}

TEST_F(FolderCoverTest, NoReportWithoutAnOwnerWhoWantsOne)
{
    FolderCoverModel model;
    model.setReportPatience(0ms); // a report would be a queued call: delivering them is the sync point
    QSignalSpy reported(&model, &FolderCoverModel::readingReported);
    // Nobody called setReports here, which is the only thing that keeps the report back.
    model.setItems({});
    ASSERT_TRUE(qmtest::waitUntil([&] { return !covers->searches.empty(); }));
    covers->searches.back().done({});
    ASSERT_TRUE(qmtest::drainGlobalPool());
    EXPECT_EQ(reported.count(), 0);
    // The reading itself is not requested either, so the work is saved and not just the signal.
    EXPECT_EQ(covers->readingCalls, 0);
}
