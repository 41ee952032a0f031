// The review screen over a review of fixed groups: the list's keys, the rows and copy lines as the
// view reads them, the kind chips, "Select Duplicates", the inspector's rows and the one floor; the
// group rows' ripple, played from where a group was opened; and the review laid out in a pane as
// narrow as the window allows, where nothing may run into anything else.

#include "Core/Duplicates/ReviewFixture.h"
#include "Core/Settings/AppSettings.h"
#include "Views/Duplicates/DuplicateGroupsModel.h"
#include "Views/Duplicates/DuplicateInspectorRows.h"
#include "Views/Duplicates/DuplicateReviewScreen.h"
#include "Views/Duplicates/DuplicateRevealEffect.h"
#include "Views/Duplicates/DuplicateScanProgressModel.h"
#include "support/ViewHost.h"

#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQuickItem>
#include <QThread>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

using namespace qm;

namespace {

struct ReviewScreenRig {
    qmtest::ReviewFixture f;
    int left = 0;
    std::unique_ptr<DuplicateReviewScreen> screen;

    // Two groups: "a" of three copies (keeper /h/a.txt, the original name) and "b" of two images.
    ReviewScreenRig(QList<DuplicateGroup> groups = {
                        qmtest::makeGroup("a", 1000, {"/h/a.txt", "/h/Downloads/a copy.txt", "/h/x/a copy 2.txt"}),
                        qmtest::makeGroup("b", 500, {"/h/p/b.jpg", "/h/q/b.jpg"}, "image")})
    {
        DuplicateReviewScreen::Environment env;
        env.review = f.review.get();
        env.scanner = f.scanner.get();
        env.queue = f.queue.get();
        env.floorNow = [] { return qint64(1'000'000); };
        env.sizableFiles = [] { return qint64(5); };
        env.blockedFolders = [] { return QStringList(); };
        env.lastScan = [] { return std::nullopt; };
        env.leave = [this] { ++left; };
        env.reveal = [](const QString&) {};
        env.preview = [](const QString&) { return true; };
        screen = std::make_unique<DuplicateReviewScreen>(env, nullptr);
        EXPECT_TRUE(f.scan(std::move(groups)));
    }
    DuplicateReview& review() { return *f.review; }
    QVariantList copies(int row)
    {
        auto* model = static_cast<DuplicateGroupsModel*>(screen->groups());
        return model->data(model->index(row), DuplicateGroupsModel::copiesRole).toList();
    }
    QVariant group(int row, int role)
    {
        auto* model = static_cast<DuplicateGroupsModel*>(screen->groups());
        return model->data(model->index(row), role);
    }
};

} // namespace

TEST(DuplicateReviewScreen, EscapeDeleteAndArrows)
{
    ReviewScreenRig rig;
    DuplicateReview& review = rig.review();
    ASSERT_EQ(rig.screen->phase(), QStringLiteral("found"));
    ASSERT_EQ(review.visible().size(), 2);
    review.setExpandedSet({});

    // Up with no focus goes to the last stop; arrows clamp at both ends.
    EXPECT_TRUE(rig.screen->key(Qt::Key_Up, false));
    EXPECT_EQ(review.focus(), DuplicateFocus::onGroup(review.visible().last().id));
    EXPECT_TRUE(rig.screen->key(Qt::Key_Down, false));
    EXPECT_EQ(review.focus(), DuplicateFocus::onGroup(review.visible().last().id));
    for (int i = 0; i < 4; ++i)
        rig.screen->key(Qt::Key_Up, true);
    EXPECT_EQ(review.focus(), DuplicateFocus::onGroup(review.visible().first().id));
    // With the last group open, Up from nothing lands on its last copy.
    review.setFocus(std::nullopt);
    review.setExpanded(review.visible().last().id, true);
    rig.screen->key(Qt::Key_Up, false);
    EXPECT_EQ(review.focus(), DuplicateFocus::onCopy(review.visible().last().copies.last().entry.path,
                                                     review.visible().last().id));

    // Delete on a focused copy marks it; held down, the repeats are swallowed and change nothing.
    EXPECT_TRUE(rig.screen->key(Qt::Key_Delete, false));
    EXPECT_EQ(review.marked().size(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(rig.screen->key(Qt::Key_Backspace, true));
    EXPECT_EQ(review.marked().size(), 1);
    // Delete with marks starts the checked move, even with a copy focused.
    EXPECT_TRUE(rig.screen->key(Qt::Key_Delete, false));
    EXPECT_TRUE(rig.screen->flow().checking());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !rig.screen->flow().checking(); }));
    // (The fixture's files are not on the disk: the check withdrew the copy and its group.)

    // Escape: first the marks, then the focus, then out of the review.
    const DuplicateRow& a = review.visible().first();
    ASSERT_TRUE(review.toggle(a.copies.last().entry.path, a));
    review.setFocus(DuplicateFocus::onGroup(a.id));
    EXPECT_TRUE(rig.screen->key(Qt::Key_Escape, false));
    EXPECT_TRUE(review.marked().isEmpty());
    EXPECT_TRUE(review.focus().has_value());
    EXPECT_TRUE(rig.screen->key(Qt::Key_Escape, false));
    EXPECT_FALSE(review.focus().has_value());
    EXPECT_EQ(rig.left, 0);
    EXPECT_TRUE(rig.screen->key(Qt::Key_Escape, false));
    EXPECT_EQ(rig.left, 1);

    // With nothing marked or focused, Delete and Return travel on.
    EXPECT_FALSE(rig.screen->key(Qt::Key_Delete, false));
    EXPECT_FALSE(rig.screen->key(Qt::Key_Return, false));
}

TEST(DuplicateReviewScreen, CopyLinesSayWhatAMarkWouldDo)
{
    ReviewScreenRig rig;
    DuplicateReview& review = rig.review();
    const DuplicateRow& b = review.visible()[1];
    ASSERT_EQ(b.id, QStringLiteral("b"));
    review.setExpanded(b.id, true);
    QVariantList lines = rig.copies(1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(rig.group(1, DuplicateGroupsModel::menuMarkTitleRole).toString(), QStringLiteral("Mark the Extra Copies"));
    for (const QVariant& v : lines) {
        const QVariantMap line = v.toMap();
        EXPECT_TRUE(line["mayMark"].toBool());
        EXPECT_EQ(line["markHelp"].toString(), QStringLiteral("Move this copy to the Trash"));
        EXPECT_FALSE(line["keeping"].toBool());
    }

    // Mark one: it says "Keep this copy"; the other is the last unmarked one, dimmed, and "Keeping".
    const QString going = lines[0].toMap()["path"].toString();
    ASSERT_TRUE(rig.screen->toggleCopy(b.id, going));
    lines = rig.copies(1);
    const QVariantMap marked = lines[0].toMap(), other = lines[1].toMap();
    EXPECT_TRUE(marked["marked"].toBool());
    EXPECT_EQ(marked["markHelp"].toString(), QStringLiteral("Keep this copy"));
    EXPECT_EQ(marked["accessibleValue"].toString(), QStringLiteral("Marked to move to Trash"));
    EXPECT_FALSE(other["mayMark"].toBool());
    EXPECT_EQ(other["markHelp"].toString(), QStringLiteral("A group always keeps one copy. Unmark another to mark this one."));
    EXPECT_EQ(other["accessibleHint"].toString(), QStringLiteral("The last copy in a group is always kept"));
    EXPECT_EQ(other["keeping"].toBool(), other["capsule"].toString().isEmpty());
    EXPECT_EQ(rig.group(1, DuplicateGroupsModel::markedHereRole).toInt(), 1);
    // Marking the last unmarked copy changes nothing.
    EXPECT_FALSE(rig.screen->toggleCopy(b.id, other["path"].toString()));
    EXPECT_EQ(review.marked().size(), 1);

    // Group "a": the keeper wears the capsule, never "Keeping"; the menu offers to clear once full.
    const DuplicateRow& a = review.visible()[0];
    review.setExpanded(a.id, true);
    rig.screen->groupMenuMark(a.id);
    EXPECT_EQ(rig.group(0, DuplicateGroupsModel::menuMarkTitleRole).toString(), QStringLiteral("Clear Marks in This Group"));
    for (const QVariant& v : rig.copies(0)) {
        const QVariantMap line = v.toMap();
        const bool keeper = line["path"].toString() == a.keeper;
        SCOPED_TRACE(line["path"].toString().toStdString());
        EXPECT_EQ(line["marked"].toBool(), !keeper);
        EXPECT_EQ(line["capsule"].toString().isEmpty(), !keeper);
        EXPECT_FALSE(line["keeping"].toBool());
        if (keeper) {
            EXPECT_EQ(line["capsule"].toString(), QStringLiteral("Recommended · the original"));
        }
    }
    rig.screen->groupMenuMark(a.id);
    EXPECT_EQ(review.marked().size(), 1);
    EXPECT_EQ(rig.group(0, DuplicateGroupsModel::accessibleRole).toString(),
              QStringLiteral("a.txt, duplicate group, 3 copies, %1 reclaimable").arg(rig.group(0, DuplicateGroupsModel::reclaimableRole).toString()));
}

// A copy line's buttons (Preview, Get Info, the folder) show under the pointer, and while Tab is on
// one of them: before, Tab stopped on them while they stood at opacity 0, and the person saw no
// focus at all.
TEST(DuplicateReviewScreen, ACopyLinesButtonsShowWhileTheKeyboardIsOnThem)
{
    ReviewScreenRig rig;
    rig.review().setExpanded(QStringLiteral("a"), true);
    qmtest::ViewHost host;
    host.engine.rootContext()->setContextProperty(QStringLiteral("focusScreen"), rig.screen.get());
    ASSERT_NE(host.show("DuplicatesPane { given: focusScreen }", {1000, 560}), nullptr);
    QQuickItem* info = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (info = host.first(QStringLiteral("duplicateCopyGetInfo"))) != nullptr; }));
    QQuickItem* actions = info->parentItem();
    EXPECT_EQ(actions->opacity(), 0.0) << "hidden with neither pointer nor keys on the line";
    info->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(info->property("visualFocus").toBool());
    EXPECT_EQ(actions->opacity(), 1.0) << "the focused button is shown";
    QQuickItem* selectAll = host.first(QStringLiteral("duplicatesSelectAll"));
    ASSERT_NE(selectAll, nullptr);
    selectAll->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_EQ(actions->opacity(), 0.0) << "hidden again once the keys move on";
}

TEST(DuplicateReviewScreen, ChipsAndSelectDuplicates)
{
    ReviewScreenRig rig({qmtest::makeGroup("i", 10, {"/h/1.jpg", "/h/2.jpg"}, "image"),
                         qmtest::makeGroup("s", 20, {"/h/1.mp3", "/h/2.mp3"}, "audio"),
                         qmtest::makeGroup("d1", 30, {"/h/1.pdf", "/h/k/1.pdf"}, "document"),
                         qmtest::makeGroup("d2", 40, {"/h/2.pdf", "/h/k/2.pdf", "/h/j/2.pdf"}, "document")});
    DuplicateReview& review = rig.review();
    QStringList order;
    for (const QVariant& chip : rig.screen->chips())
        order << chip.toMap()["label"].toString() + QLatin1Char(' ') + chip.toMap()["count"].toString();
    // By count, then by label as a plain string: "Audio" before "Image".
    EXPECT_EQ(order, (QStringList{"All 4", "Documents 2", "Audio 1", "Image 1"}));

    // Filter to documents, then "Select Duplicates": only the shown groups, never a keeper.
    rig.screen->chooseChip(int(FileKind::document));
    ASSERT_EQ(review.visible().size(), 2);
    rig.screen->selectDuplicates();
    EXPECT_EQ(review.marked().size(), 3);
    for (const DuplicateRow& row : review.rows()) {
        for (const DuplicateCopy& c : row.copies) {
            SCOPED_TRACE(c.entry.path.toStdString());
            EXPECT_EQ(review.marked().contains(c.entry.path), row.kind == FileKind::document && c.entry.path != row.keeper);
        }
    }
    EXPECT_EQ(rig.screen->footer().value(1), QStringLiteral("Showing 2 of 4 groups."));
    // The selected chip again shows every kind.
    rig.screen->chooseChip(int(FileKind::document));
    EXPECT_EQ(review.visible().size(), 4);
    EXPECT_EQ(rig.screen->footer().size(), 1);
}

TEST(DuplicateReviewScreen, OneFloorTheCandidatesWereFilteredBy)
{
    ReviewScreenRig rig;
    // The finished run's own floor (the fixture's scanner applies 0), not the one a new scan would.
    EXPECT_EQ(rig.screen->floorBytes(), rig.f.scanner->scannedFloor());
    EXPECT_TRUE(rig.screen->footer().first().contains(rig.screen->floorText()));
    rig.f.scanner->cancel();
    EXPECT_EQ(rig.screen->phase(), QStringLiteral("idle"));
    EXPECT_EQ(rig.screen->floorBytes(), 1'000'000);
    EXPECT_TRUE(rig.screen->idleMessage().contains(rig.screen->floorText()));
}

TEST(DuplicateInspectorRows, FactsOfACopy)
{
    FileEntry entry;
    entry.path = QStringLiteral("/h/m/clip.mov");
    entry.bytes = 1234567;
    entry.kind = QStringLiteral("video");
    const auto stamp = [](const QDateTime& d) { return d.toString(Qt::ISODate); };
    const auto crumb = [](const QString& f) { return QStringLiteral("[") + f + QStringLiteral("]"); };
    const auto labels = [](const QList<DuplicateInspectorField>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.label;
        return out;
    };

    // A copy gone from the disk: the index's facts only.
    EXPECT_EQ(labels(DuplicateInspectorRows::thisCopy(entry, std::nullopt, stamp, crumb)),
              (QStringList{"Location", "Full path", "Modified"}));
    EXPECT_EQ(DuplicateInspectorRows::thisCopy(entry, std::nullopt, stamp, crumb)[0].value, QStringLiteral("[/h/m]"));
    EXPECT_EQ(DuplicateInspectorRows::theFile(entry, std::nullopt, std::nullopt)[0].value, QStringLiteral("Video"));
    entry.kind = QStringLiteral("nonsense");
    EXPECT_EQ(DuplicateInspectorRows::theFile(entry, std::nullopt, std::nullopt)[0].value, QStringLiteral("Other"));
    FileItem item;
    item.path = entry.path;
    EXPECT_EQ(labels(DuplicateInspectorRows::thisCopy(entry, item, stamp, crumb)),
              (QStringList{"Location", "Full path", "Created", "Modified"}));
    EXPECT_EQ(DuplicateInspectorRows::kindText(entry, item), QStringLiteral("MOV"));

    struct Case {
        const char* name;
        MediaInfo media;
        QStringList labels;
        QStringList values;
    };
    MediaInfo full;
    full.pixelWidth = 1920;
    full.pixelHeight = 1080;
    full.duration = 75;
    full.codec = QStringLiteral("h264");
    full.frameRate = 29.97;
    full.sampleRate = 44100;
    full.channels = 2;
    MediaInfo bare = full;
    bare.pixelWidth.reset();
    bare.duration = 0;
    bare.codec = QString();
    bare.channels = 0;
    const Case cases[] = {
        {"a video with every fact", full, {"Resolution", "Duration", "Codec", "Frame rate", "Sample rate", "Channels"},
         {*full.resolutionLabel(), MediaInfo::time(75), "h264", "29.97 fps", "44.1 kHz", "2"}},
        {"zero duration, empty codec, no channels", bare, {"Frame rate", "Sample rate"}, {"29.97 fps", "44.1 kHz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DuplicateInspectorField> rows = DuplicateInspectorRows::theFile(entry, item, c.media).mid(3);
        EXPECT_EQ(labels(rows), c.labels);
        QStringList values;
        for (const auto& r : rows)
            values << r.value;
        EXPECT_EQ(values, c.values);
    }
}

// A click on a closed group's header opens it and plays the ripple from the click point; an opening
// from the keyboard plays it from (90, 26); a closing plays nothing.
TEST(DuplicateReviewScreen, AnOpeningGroupRipplesFromWhereItWasOpened)
{
    ReviewScreenRig rig;
    rig.review().setExpandedSet({});
    qmtest::ViewHost host;
    host.engine.rootContext()->setContextProperty(QStringLiteral("reviewScreen"), rig.screen.get());
    QQuickItem* list = host.show("ListView { spacing: 8; model: reviewScreen.groups; "
                                 "delegate: DuplicateGroupRow { width: ListView.view.width; screen: reviewScreen } }",
                                 {700, 500});
    ASSERT_NE(list, nullptr);
    QList<QQuickItem*> headers;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (headers = host.shown(list, QStringLiteral("duplicateGroupHeader"))).size() == 2; }));
    const auto effectOf = [](QQuickItem* header) {
        QQuickItem* row = header;
        while (row && row->objectName() != QLatin1String("duplicateGroupRow"))
            row = row->parentItem();
        return row ? row->findChild<DuplicateRevealEffect*>(QStringLiteral("duplicateReveal")) : nullptr;
    };
    DuplicateRevealEffect* first = effectOf(headers[0]);
    DuplicateRevealEffect* second = effectOf(headers[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (DuplicateRevealEffect* e : {first, second})
        e->setMotionAllowed([] { return true; });
    EXPECT_EQ(first->token(), 0);
    // The effect overflows its row by the reach to the sides and the spread above and below.
    EXPECT_DOUBLE_EQ(first->reach(), 0.62 * 700);
    EXPECT_DOUBLE_EQ(first->width(), 700 + 2 * first->reach());
    EXPECT_DOUBLE_EQ(first->y(), -84);

    QTest::mouseClick(&host.window, Qt::LeftButton, {}, headers[0]->mapToScene(QPointF(240, 20)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return first->token() == 1; }));
    EXPECT_EQ(first->origin(), QPointF(240, 20));
    EXPECT_TRUE(first->playing());

    // Closed by a click: no new play.
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, headers[0]->mapToScene(QPointF(240, 20)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !rig.review().expanded().contains(QStringLiteral("a")); }));
    EXPECT_EQ(first->token(), 1);

    // Opened from the keyboard (Right on the focused group): from the row's default point.
    rig.review().setFocus(DuplicateFocus::onGroup(QStringLiteral("b")));
    ASSERT_TRUE(rig.screen->key(Qt::Key_Right, false));
    ASSERT_TRUE(qmtest::waitUntil([&] { return second->token() == 1; }));
    EXPECT_EQ(second->origin(), QPointF(90, 26));
}

// While a scan runs the review shows its progress (ring, stage line, counters, the name being read,
// groups so far, the three stage chips with "Compare" current) and its Stop cancels that scan: the
// scanner stops and the review leaves its running phase.
TEST(DuplicateReviewScreen, TheRunningViewShowsTheScanAndItsStopCancelsIt)
{
    qmtest::ReviewFixture f;
    DuplicateScanner::Environment scanEnv;
    scanEnv.floor = [] { return qint64(0); };
    scanEnv.now = [] { return 800'000'000.0; };
    scanEnv.resolve = [](const QList<FileEntry>& files, const ContentMatcher::Report& report, const CancelToken& cancel) {
        DuplicateProgress p;
        p.stage = DuplicateProgress::Stage::hashing;
        p.total = files.size();
        p.done = files.size() / 2;
        p.bytesRead = 2'400'000'000;
        p.currentName = QStringLiteral("clip 642.mov");
        p.groupsFound = 3;
        report(p);
        while (!isCancelled(cancel))
            QThread::msleep(5);
        return QList<DuplicateGroup>();
    };
    DuplicateScanner scanner(scanEnv);
    DuplicateReviewScreen::Environment env;
    env.review = f.review.get();
    env.scanner = &scanner;
    env.queue = f.queue.get();
    env.floorNow = [] { return qint64(1'000'000); };
    env.sizableFiles = [] { return qint64(1284); };
    env.blockedFolders = [] { return QStringList(); };
    env.lastScan = [] { return std::nullopt; };
    env.leave = [] {};
    env.reveal = [](const QString&) {};
    env.preview = [](const QString&) { return true; };
    DuplicateReviewScreen screen(env, nullptr);
    QList<FileEntry> files;
    for (int i = 0; i < 1284; ++i)
        files.append({QStringLiteral("/h/clip %1.mov").arg(i), 1'000'000});
    scanner.scan(files);
    ASSERT_TRUE(qmtest::waitUntil([&] { return screen.progress()->fraction() > 0; }));
    EXPECT_EQ(screen.phase(), QStringLiteral("running"));

    qmtest::ViewHost host;
    host.engine.rootContext()->setContextProperty(QStringLiteral("runningScreen"), &screen);
    QQuickItem* pane = host.show("DuplicatesPane { given: runningScreen }", {1000, 560});
    ASSERT_NE(pane, nullptr);
    QQuickItem* view = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (view = host.first(QStringLiteral("duplicateScanProgress"))) != nullptr; }));
    EXPECT_LE(view->width(), 580);
    const auto textOf = [&](const char* name) {
        QQuickItem* item = host.first(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    QQuickItem* ring = host.first(QStringLiteral("duplicateScanRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(ring->property("fraction").toDouble(), 0.5);
    EXPECT_EQ(textOf("duplicateScanStageLine"), QStringLiteral("Looking for duplicates — comparing the remaining files byte for byte"));
    EXPECT_TRUE(textOf("duplicateScanCounters").startsWith(QStringLiteral("642 of 1284 files · "))) << textOf("duplicateScanCounters").toStdString();
    EXPECT_EQ(textOf("duplicateScanFile"), QStringLiteral("clip 642.mov"));
    EXPECT_EQ(textOf("duplicateScanGroupsLine"), QStringLiteral("3 groups so far"));
    const QList<QQuickItem*> chips = host.shown(view, QStringLiteral("duplicateStageChip"));
    ASSERT_EQ(chips.size(), 3);
    QStringList names;
    for (QQuickItem* chip : chips) {
        names << chip->property("modelData").toString();
        SCOPED_TRACE(names.last().toStdString());
        EXPECT_EQ(chip->property("passed").toBool(), names.size() < 3);
        EXPECT_EQ(chip->property("current").toBool(), names.size() == 3);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Size"), QStringLiteral("Sample"), QStringLiteral("Compare")}));

    QQuickItem* stop = host.first(QStringLiteral("duplicateScanStop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->property("text").toString(), QStringLiteral("Stop"));
    QTest::mouseClick(&host.window, Qt::LeftButton, {}, stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2)).toPoint());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !scanner.isRunning(); }));
    EXPECT_EQ(screen.phase(), QStringLiteral("idle"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return host.first(QStringLiteral("duplicateScanProgress")) == nullptr; }));
}

// Whether there is anything to compare follows what the index holds: counted once per change of the
// index (not once per redraw), and counted again when the index changes; the idle view says so.
TEST(DuplicateReviewScreen, FindFollowsTheFilesTheIndexHolds)
{
    qmtest::ReviewFixture f;
    qint64 held = 0;
    int counted = 0;
    std::function<void()> indexChanged;
    DuplicateReviewScreen::Environment env;
    env.review = f.review.get();
    env.scanner = f.scanner.get();
    env.queue = f.queue.get();
    env.floorNow = [] { return qint64(4'000'000); };
    env.sizableFiles = [&] {
        ++counted;
        return held;
    };
    env.followIndex = [&](QObject*, std::function<void()> changed) { indexChanged = std::move(changed); };
    DuplicateReviewScreen screen(env, nullptr);
    ASSERT_TRUE(indexChanged);
    ASSERT_EQ(screen.phase(), QStringLiteral("idle"));
    EXPECT_FALSE(screen.canFind());
    EXPECT_TRUE(screen.idleMessage().startsWith(QStringLiteral("There is nothing of ")));
    EXPECT_FALSE(screen.canFind());
    EXPECT_EQ(counted, 1);

    held = 2;
    int redraws = 0;
    QObject::connect(&screen, &DuplicateReviewScreen::changed, [&] { ++redraws; });
    indexChanged();
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(screen.canFind());
    EXPECT_TRUE(screen.idleMessage().startsWith(QStringLiteral("Quillmoor compares the indexed files of ")));
    EXPECT_EQ(counted, 2);
}

// The inspector of a song copy asks for its media facts once and shows them when they come; facts
// that come for a copy no longer on show are dropped; a copy that is not audio or video is not probed.
TEST(DuplicateReviewScreen, TheInspectorShowsTheMediaFactsOfTheCopyOnShow)
{
    const QString dir = qmtest::makeTempDir(QStringLiteral("inspector-media"));
    const QString song = dir + "/song.mp3", other = dir + "/song copy.mp3", note = dir + "/note.txt";
    for (const QString& path : {song, other, note})
        ASSERT_TRUE(qmtest::writeFile(path, QByteArray(1000, 's')));
    qmtest::ReviewFixture f;
    QList<QPair<QString, std::function<void(std::optional<MediaInfo>)>>> asked;
    DuplicateReviewScreen::Environment env;
    env.review = f.review.get();
    env.scanner = f.scanner.get();
    env.queue = f.queue.get();
    env.probeMedia = [&](const QString& path, FileKind, std::function<void(std::optional<MediaInfo>)> done) {
        asked.append({path, std::move(done)});
    };
    DuplicateReviewScreen screen(env, nullptr);
    ASSERT_TRUE(f.scan({qmtest::makeGroup("s", 1000, {song, other}, "audio"), qmtest::makeGroup("n", 1000, {note, dir + "/n2.txt"})}));
    const auto labels = [&] {
        QStringList out;
        for (const QVariant& row : screen.inspector().value("theFile").toList())
            out.append(row.toMap().value("label").toString());
        return out;
    };

    screen.inspect("s", song);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, song);
    EXPECT_EQ(labels(), (QStringList{"Kind", "Size", "Exactly"}));   // until the facts come
    screen.inspect("s", other);
    ASSERT_EQ(asked.size(), 2);
    MediaInfo facts;
    facts.duration = 185;
    facts.codec = QStringLiteral("MP3");
    facts.sampleRate = 44100;
    facts.channels = 2;
    asked[0].second(facts);   // late, for the copy no longer on show
    EXPECT_EQ(labels(), (QStringList{"Kind", "Size", "Exactly"}));
    asked[1].second(facts);
    EXPECT_EQ(labels(), (QStringList{"Kind", "Size", "Exactly", "Duration", "Codec", "Sample rate", "Channels"}));

    screen.inspect("n", note);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(labels(), (QStringList{"Kind", "Size", "Exactly"}));
}

// The action bar comes up over the state curve with motion, and at once without it; the notice the
// same way.
TEST(DuplicateReviewScreen, TheActionBarAndNoticeAnimateOnlyWithMotion)
{
    for (const bool motion : {true, false}) {
        SCOPED_TRACE(motion ? "with motion" : "without motion");
        AppSettings::shared().setAnimationsEnabled(motion);
        ReviewScreenRig rig;
        qmtest::ViewHost host;
        host.engine.rootContext()->setContextProperty(QStringLiteral("animatedScreen"), rig.screen.get());
        QQuickItem* pane = host.show("DuplicatesPane { given: animatedScreen }", {1000, 560});
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(host.first(QStringLiteral("duplicatesActionBar")), nullptr);   // nothing marked
        const DuplicateRow* row = rig.review().row("a");
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(rig.review().toggle(QStringLiteral("/h/Downloads/a copy.txt"), *row));
        const auto barReveal = [&] {
            QQuickItem* item = pane->findChild<QQuickItem*>(QStringLiteral("duplicatesActionBar"));
            return item ? item->property("reveal").toDouble() : -1.0;
        };
        // Right after the mark: still down with motion (the curve has not ticked), up without.
        EXPECT_EQ(barReveal(), motion ? 0.0 : 1.0);
        EXPECT_TRUE(qmtest::waitUntil([&] { return barReveal() == 1.0; }));

        rig.screen->flow().setNotice(DuplicateNotice{DuplicateNotice::Tone::good, QStringLiteral("7 MB moved to the Trash."), {}});
        QQuickItem* notice = pane->findChild<QQuickItem*>(QStringLiteral("duplicatesNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->property("reveal").toDouble(), motion ? 0.0 : 1.0);
        EXPECT_TRUE(qmtest::waitUntil([&] { return notice->property("reveal").toDouble() == 1.0; }));
    }
    AppSettings::shared().setAnimationsEnabled(true);
}

namespace {

// Where `item` lies in `under`'s coordinates.
QRectF rectIn(QQuickItem* item, QQuickItem* under)
{
    return item->mapRectToItem(under, QRectF(0, 0, item->width(), item->height()));
}

void saveShot(qmtest::ViewHost& host, const QString& name)
{
    if (qEnvironmentVariableIsSet("QM_SHOT_DIR"))
        host.window.grabWindow().save(qEnvironmentVariable("QM_SHOT_DIR") + QLatin1Char('/') + name);
}

} // namespace

// The review's results in a narrow pane (320 points: the window at its narrowest beside the sidebar
// and the control panel) and a wide one: the kind chips stay clear of "Select Duplicates" and inside their
// row (they wrap instead), and the "Byte-for-byte" tag clear of the figures (it goes under them).
TEST(DuplicateReviewScreen, ANarrowPaneKeepsChipsAndFiguresApart)
{
    for (const int width : {320, 1000}) {
        SCOPED_TRACE(width);
        ReviewScreenRig rig({qmtest::makeGroup("i", 4'800'000, {"/h/Pictures/Harbour at dusk.jpg", "/h/Downloads/IMG_2041.jpg"}, "image"),
                             qmtest::makeGroup("s", 9'300'000, {"/h/Music/1.mp3", "/h/Music/old/1.mp3"}, "audio"),
                             qmtest::makeGroup("d1", 6'200'000, {"/h/1.pdf", "/h/k/1.pdf"}, "document"),
                             qmtest::makeGroup("d2", 7'000'000, {"/h/2.pdf", "/h/k/2.pdf", "/h/j/2.pdf"}, "document")});
        qmtest::ViewHost host;
        host.engine.rootContext()->setContextProperty(QStringLiteral("narrowScreen"), rig.screen.get());
        QQuickItem* pane = host.show("DuplicatesPane { given: narrowScreen }", {width, 640});
        ASSERT_NE(pane, nullptr);
        QList<QQuickItem*> chips;
        QQuickItem *selectAll = nullptr, *tag = nullptr, *figures = nullptr, *row = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            chips = host.shown(pane, QStringLiteral("duplicatesChip"));
            selectAll = host.first(QStringLiteral("duplicatesSelectAll"));
            tag = host.first(QStringLiteral("duplicatesHeroTag"));
            figures = host.first(QStringLiteral("duplicatesHeroFigures"));
            row = host.first(QStringLiteral("duplicatesFilterRow"));
            return chips.size() == 4 && selectAll && tag && figures && row && selectAll->width() > 0 && tag->width() > 0
                   && chips.last()->width() > 0;
        }));
        // Laid out once the last chip has its place: after the others, or on a line of its own.
        const auto placed = [&] {
            const QRectF last = rectIn(chips.last(), pane), before = rectIn(chips[2], pane);
            return last.x() > before.right() || last.y() >= before.bottom();
        };
        ASSERT_TRUE(qmtest::waitUntil(placed));
        for (QQuickItem* chip : chips) {
            SCOPED_TRACE(chip->property("modelData").toMap().value(QStringLiteral("label")).toString().toStdString());
            EXPECT_FALSE(rectIn(chip, pane).intersects(rectIn(selectAll, pane)));
            EXPECT_TRUE(rectIn(row, pane).contains(rectIn(chip, pane)))
                << "chip " << rectIn(chip, pane).x() << "," << rectIn(chip, pane).y() << " in a row of "
                << row->width() << "x" << row->height();
        }
        EXPECT_FALSE(rectIn(tag, pane).intersects(rectIn(figures, pane)));
        EXPECT_LE(rectIn(tag, pane).right(), pane->width());
        saveShot(host, QStringLiteral("duplicates-%1.png").arg(width));
    }
}

// A group's second line ("12 copies · 1 GB each") in a narrow list and a wide one, with a copy marked
// so that the badge takes its room too: it is cut short before the badge and the "reclaimable"
// figure instead of running into them.
TEST(DuplicateReviewScreen, AGroupsSecondLineStopsShortOfItsFigures)
{
    for (const int width : {300, 800}) {
        SCOPED_TRACE(width);
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << QStringLiteral("/h/backups/set %1/footage.mov").arg(i);
        ReviewScreenRig rig({qmtest::makeGroup("f", 999'990'000, paths, "video")});
        const DuplicateRow* group = rig.review().row(QStringLiteral("f"));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(rig.review().toggle(paths.last(), *group));
        qmtest::ViewHost host;
        host.engine.rootContext()->setContextProperty(QStringLiteral("reviewScreen"), rig.screen.get());
        QQuickItem* list = host.show("ListView { model: reviewScreen.groups; "
                                     "delegate: DuplicateGroupRow { width: ListView.view.width; screen: reviewScreen } }",
                                     {width, 200});
        ASSERT_NE(list, nullptr);
        QQuickItem *detail = nullptr, *badge = nullptr, *figure = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            detail = host.first(QStringLiteral("duplicateGroupDetail"));
            badge = host.first(QStringLiteral("duplicateGroupBadge"));
            figure = host.first(QStringLiteral("duplicateGroupReclaimable"));
            return detail && badge && figure && figure->x() > 0 && badge->width() > 0;
        }));
        EXPECT_TRUE(detail->property("text").toString().startsWith(QStringLiteral("12 copies · ")));
        const qreal drawnRight = rectIn(detail, list).x() + std::min(detail->width(), detail->property("contentWidth").toReal());
        EXPECT_LE(drawnRight, rectIn(badge, list).x()) << detail->property("text").toString().toStdString();
        EXPECT_LE(drawnRight, rectIn(figure, list).x());
        EXPECT_EQ(detail->property("truncated").toBool(), width < 600);
        saveShot(host, QStringLiteral("duplicate-group-%1.png").arg(width));
    }
}

// The toolbar over the results in a narrow pane and a wide one: the title shows where it fits and
// never lies under the search field and the buttons at the right, which themselves stay clear of
// the back button ("Find Duplicates Again" keeps only its symbol).
TEST(DuplicateReviewScreen, TheToolbarsTitleGivesWayToItsControls)
{
    for (const int width : {320, 1000}) {
        SCOPED_TRACE(width);
        ReviewScreenRig rig;
        qmtest::ViewHost host;
        host.engine.rootContext()->setContextProperty(QStringLiteral("narrowScreen"), rig.screen.get());
        QQuickItem* pane = host.show("DuplicatesPane { given: narrowScreen }", {width, 640});
        ASSERT_NE(pane, nullptr);
        QQuickItem *actions = nullptr, *search = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            actions = host.first(QStringLiteral("duplicatesToolbarActions"));
            search = host.first(QStringLiteral("duplicatesSearch"));
            return actions && search && search->width() > 0 && actions->width() > 0;
        }));
        QQuickItem* title = host.first(QStringLiteral("duplicatesTitle"));
        if (width > 600) {
            EXPECT_NE(title, nullptr);
        }
        // The back button and the controls at the right keep apart too.
        QQuickItem* back = host.first(QStringLiteral("duplicatesBack"));
        ASSERT_NE(back, nullptr);
        EXPECT_GE(rectIn(actions, pane).x(), rectIn(back, pane).right() + 8);
        if (title) {
            const QRectF drawn(rectIn(title, pane).topLeft(), QSizeF(title->property("contentWidth").toReal(), title->height()));
            EXPECT_FALSE(drawn.intersects(rectIn(actions, pane)));
        }
        saveShot(host, QStringLiteral("duplicates-toolbar-%1.png").arg(width));
    }
}

// An open group's copy lines from narrow to wide: the keeper's capsule stays between the mark box and
// the age, cut short where the line is narrow, and the name keeps a few letters.
TEST(DuplicateReviewScreen, TheKeepersCapsuleStaysInItsLine)
{
    for (const int width : {300, 400, 800}) {
        SCOPED_TRACE(width);
        ReviewScreenRig rig({qmtest::makeGroup("a", 6'200'000, {"/h/Documents/Quarterly report.pdf", "/h/Documents/Quarterly report copy.pdf"})});
        rig.review().setExpandedSet({QStringLiteral("a")});
        qmtest::ViewHost host;
        host.engine.rootContext()->setContextProperty(QStringLiteral("reviewScreen"), rig.screen.get());
        QQuickItem* list = host.show("ListView { model: reviewScreen.groups; "
                                     "delegate: DuplicateGroupRow { width: ListView.view.width; screen: reviewScreen } }",
                                     {width, 300});
        ASSERT_NE(list, nullptr);
        QList<QQuickItem*> lines;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            lines = host.shown(list, QStringLiteral("duplicateCopyLine"));
            return lines.size() == 2 && lines.first()->width() > 0;
        }));
        int capsules = 0;
        for (QQuickItem* line : lines) {
            const QList<QQuickItem*> capsule = host.shown(line, QStringLiteral("duplicateKeeperCapsule"));
            if (capsule.isEmpty())
                continue;
            ++capsules;
            QQuickItem* mark = host.shown(line, QStringLiteral("duplicateCopyMark")).value(0);
            QQuickItem* name = host.shown(line, QStringLiteral("duplicateCopyName")).value(0);
            QQuickItem* age = host.shown(line, QStringLiteral("duplicateCopyAge")).value(0);
            ASSERT_TRUE(mark && name && age);
            const QRectF drawn = rectIn(capsule.first(), list);
            EXPECT_GE(drawn.x(), rectIn(mark, list).right());
            EXPECT_GE(drawn.x(), rectIn(name, list).right());
            EXPECT_LE(drawn.right(), rectIn(age, list).x());
            EXPECT_GE(name->width(), std::min<qreal>(40, name->implicitWidth()));
        }
        // At the narrowest the name keeps the little room there is.
        EXPECT_EQ(capsules, width >= 400 ? 1 : 0);
        saveShot(host, QStringLiteral("duplicate-lines-%1.png").arg(width));
    }
}

// The action bar from narrow to wide: "1 copy marked" and its bytes stay clear of "Clear" and "Move
// to Trash" and of each other (one over the other where one line has no room), inside the bar.
TEST(DuplicateReviewScreen, TheActionBarsFiguresKeepClearOfItsButtons)
{
    for (const int width : {240, 300, 700}) {
        SCOPED_TRACE(width);
        qmtest::ViewHost host;
        QQuickItem* bar = host.show("DuplicateActionBar { info: ({ count: \"1 copy marked\", bytes: \"7.2 MB\" }) }",
                                    {width, 47});
        ASSERT_NE(bar, nullptr);
        QQuickItem *count = nullptr, *bytes = nullptr, *clear = nullptr, *move = nullptr;
        ASSERT_TRUE(qmtest::waitUntil([&] {
            count = host.first(QStringLiteral("duplicatesMarkedCount"));
            bytes = host.first(QStringLiteral("duplicatesMarkedBytes"));
            clear = host.first(QStringLiteral("duplicatesClear"));
            move = host.first(QStringLiteral("duplicatesMove"));
            return count && bytes && clear && move && clear->width() > 0 && count->width() > 0 && bytes->width() > 0;
        }));
        // Laid out once the bytes have their place: after the count, or under it.
        ASSERT_TRUE(qmtest::waitUntil([&] {
            return rectIn(bytes, bar).left() >= rectIn(count, bar).right() || rectIn(bytes, bar).top() >= rectIn(count, bar).bottom();
        }));
        for (QQuickItem* figure : {count, bytes}) {
            SCOPED_TRACE(figure->objectName().toStdString());
            const QRectF at = rectIn(figure, bar);
            EXPECT_FALSE(at.intersects(rectIn(clear, bar)));
            EXPECT_FALSE(at.intersects(rectIn(move, bar)));
            EXPECT_GE(at.top(), 0);
            EXPECT_LE(at.bottom(), bar->height());
        }
        EXPECT_FALSE(rectIn(count, bar).intersects(rectIn(bytes, bar)));
        EXPECT_EQ(rectIn(bytes, bar).top() > rectIn(count, bar).top(), width < 500);
        saveShot(host, QStringLiteral("duplicates-action-bar-%1.png").arg(width));
    }
}
