// The settings window's Appearance, Browsing, Files & Operations and Search panes as the program
// opens them: the accent, the density and a column change the open folder list at once, hidden
// files apply to the open folder and the ones opened afterwards, the pickers leave a stored value
// that is none of their options as it is, the finished jobs can be cleared, and everything is kept
// across a restart.

#include "SettingsPaneWindow.h"

#include "Core/Operations/FileOperationQueue.h"
#include "Platform/Defaults.h"
#include "Theme/Theme.h"

#include <QDir>
#include <QPointer>
#include <QSet>

using namespace qm;
using namespace std::chrono_literals;
using qmtest::findShown;

namespace {

class LookPanes : public qmtest::SettingsPaneWindow {
protected:
    void SetUp() override { folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("look"))).canonicalFilePath(); }
};

// The swatch of the accent named `name` in the pane's accent picker.
QQuickItem* swatchOf(QQuickItem* picker, const QString& label)
{
    return qmtest::findShownWhere(picker, [&](QQuickItem* item) {
        return item->property("modelData").toMap().value("label").toString() == label;
    });
}

} // namespace

// Accent, "Compact" and the Size column: each redraws the open list at once; quit and start again
// and all of them hold, read back from the user defaults.
TEST_F(LookPanes, AccentDensityAndColumnsRedrawTheOpenList)
{
    const QString doc = folder + QStringLiteral("/notes.txt");
    ASSERT_TRUE(qmtest::writeFile(doc, "some notes"));
    AppSettings::shared().setDensity(Density::standard);
    AppSettings::shared().setHiddenListColumns({QStringLiteral("later")});
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowModel(doc) != nullptr; }, 30s));
    ASSERT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("title_size")) != nullptr; }));
    const qreal rowHeight = qmtest::findShownRow(window->contentItem(), doc)->height();
    const QString accentBefore = Theme::shared().accentName();
    shoot(QStringLiteral("look-list-before"));

    QQuickItem* pane = openPane(QStringLiteral("appearance"), QStringLiteral("appearancePane"));
    ASSERT_NE(pane, nullptr);
    QQuickItem* picker = control(QStringLiteral("accentPicker"));
    ASSERT_NE(picker, nullptr);
    const QString target = accentBefore == QLatin1String("green") ? QStringLiteral("Red") : QStringLiteral("Green");
    QQuickItem* swatch = swatchOf(picker, target);
    ASSERT_NE(swatch, nullptr) << target.toStdString();
    bringIntoView(swatch);
    clickIn(settings, swatch);
    EXPECT_TRUE(qmtest::waitUntil([&] { return Theme::shared().accentName() != accentBefore; }));
    const QString accentAfter = Theme::shared().accentName();
    EXPECT_EQ(picker->property("selection").toString(), accentAfter);

    pick(QStringLiteral("choice_density"), 2);
    EXPECT_EQ(AppSettings::shared().density(), Density::compact);
    EXPECT_TRUE(qmtest::waitUntil([&] {
        QQuickItem* row = qmtest::findShownRow(window->contentItem(), doc);
        return row && row->height() < rowHeight;
    }));
    QQuickItem* densityRow = control(QStringLiteral("choice_density"))->parentItem()->parentItem();
    EXPECT_EQ(densityRow->property("detail").toString(), "Row height in the file list: 34 points.");

    ASSERT_NE(openPane(QStringLiteral("browsing"), QStringLiteral("browsingPane")), nullptr);
    click(QStringLiteral("column_size"));
    EXPECT_EQ(AppSettings::shared().hiddenListColumns(), QStringList({"later", "size"}));
    EXPECT_TRUE(qmtest::waitUntil([&] { return findShown(window->contentItem(), QStringLiteral("title_size")) == nullptr; }));
    EXPECT_FALSE(control(QStringLiteral("column_size"))->property("checked").toBool());
    shoot(QStringLiteral("look-list-after"));

    const QString file = Defaults::shared().filePath();
    quit();
    const Defaults stored(file);
    EXPECT_EQ(stored.stringValue(QStringLiteral("QVR.settings.density")), QString("compact"));
    EXPECT_EQ(stored.stringListValue(QStringLiteral("QVR.settings.hiddenListColumns")).value_or(QStringList()),
              QStringList({"later", "size"}));

    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowModel(doc) != nullptr; }, 30s));
    EXPECT_EQ(Theme::shared().accentName(), accentAfter);
    EXPECT_EQ(findShown(window->contentItem(), QStringLiteral("title_size")), nullptr);
    ASSERT_NE(openPane(QStringLiteral("browsing"), QStringLiteral("browsingPane")), nullptr);
    EXPECT_FALSE(control(QStringLiteral("column_size"))->property("checked").toBool());
    EXPECT_TRUE(control(QStringLiteral("column_kind"))->property("checked").toBool());
    click(QStringLiteral("column_size"));
    EXPECT_EQ(AppSettings::shared().hiddenListColumns(), QStringList({"later"}));
    AppSettings::shared().setDensity(Density::standard);
    AppSettings::shared().setHiddenListColumns({});
}

// The Appearance pane's theme swatch plays the first run's silk behind its miniature window: graded
// on the processor in this window drawn in software, at the pixels it covers (drawing a frame is then
// a copy, not a scaling), without the veil, it lights the swatch's ground with the accent's colours;
// it stops once another pane is chosen.
TEST_F(LookPanes, ThemeSwatchPlaysTheGradedSilk)
{
    ASSERT_NO_FATAL_FAILURE(start(true));
    QQuickItem* pane = openPane(QStringLiteral("appearance"), QStringLiteral("appearancePane"));
    ASSERT_NE(pane, nullptr);
    QQuickItem* header = control(QStringLiteral("appearanceHeader"));
    ASSERT_NE(header, nullptr);
    QQuickItem* frames = findShown(header, QStringLiteral("silkFrames"));
    ASSERT_NE(frames, nullptr) << "no silk in the swatch";
    ASSERT_TRUE(qmtest::waitUntil([&] { return frames->property("gradedFrames").toInt() >= 2; }, 60s)) << "no frame graded";
    EXPECT_TRUE(frames->property("playing").toBool());
    EXPECT_FALSE(frames->property("veil").toBool());
    EXPECT_DOUBLE_EQ(frames->property("videoOpacity").toDouble(), 0.3);
    const QSize graded = frames->property("frameSize").toSize();
    const QSize covered = (QSizeF(frames->width(), frames->height()) * settings->effectiveDevicePixelRatio()).toSize();
    EXPECT_GT(graded.width(), 0);
    EXPECT_GE(graded.width(), covered.width());
    EXPECT_GE(graded.height(), covered.height());
    EXPECT_LE(graded.width(), covered.width() + graded.width() / 2) << "graded far beyond what it covers";

    // The swatch's ground below its rows, right of its sidebar: lit by the silk (not black), and a
    // pattern (many colours), in the accent's hue family rather than grey.
    const auto lookAtGround = [&](int& lit, int& colours, int& tinted) {
        const QImage shot = settings->grabWindow();
        const double ratio = shot.width() / double(settings->width());
        const QRectF area = header->mapRectToScene(QRectF(header->width() * 0.4, header->height() * 0.8,
                                                          header->width() * 0.55, header->height() * 0.15));
        const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & shot.rect();
        QSet<QRgb> seen;
        lit = tinted = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); y += 2)
            for (int x = pixels.left(); x <= pixels.right(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                const int top = std::max({c.red(), c.green(), c.blue()});
                lit += top > 8;
                tinted += top - std::min({c.red(), c.green(), c.blue()}) > 4;
                seen.insert(c.rgb());
            }
        colours = int(seen.size());
    };
    int lit = 0, colours = 0, tinted = 0;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        lookAtGround(lit, colours, tinted);
        return lit > 200 && colours > 20 && tinted > 100;
    }, 30s)) << lit << " lit, " << colours << " colours, " << tinted << " tinted";
    shoot(QStringLiteral("look-swatch-silk"));

    // Another pane: the swatch goes, or stops playing.
    const QPointer<QQuickItem> silk(frames);
    ASSERT_NE(openPane(QStringLiteral("browsing"), QStringLiteral("browsingPane")), nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return !silk || !silk->property("playing").toBool(); }, 20s));
}

// Hidden files: the folder open now shows its dotfiles as the switch turns, and so does the next
// folder opened.
TEST_F(LookPanes, HiddenFilesApplyToTheOpenFolderAndTheNext)
{
    AppSettings::shared().setShowHiddenFiles(false);
    const QString dotfile = folder + QStringLiteral("/.quiet");
    ASSERT_TRUE(qmtest::writeFile(dotfile, "x"));
    ASSERT_TRUE(qmtest::writeFile(folder + QStringLiteral("/plain.txt"), "x"));
    const QString other = QFileInfo(qmtest::makeTempDir(QStringLiteral("other"))).canonicalFilePath();
    ASSERT_TRUE(qmtest::writeFile(other + QStringLiteral("/.also"), "x"));
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_TRUE(qmtest::waitUntil([&] { return rowModel(folder + QStringLiteral("/plain.txt")) != nullptr; }, 30s));
    EXPECT_EQ(rowModel(dotfile), nullptr);

    ASSERT_NE(openPane(QStringLiteral("browsing"), QStringLiteral("browsingPane")), nullptr);
    click(QStringLiteral("switch_showHiddenFiles"));
    EXPECT_TRUE(AppSettings::shared().showHiddenFiles());
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowModel(dotfile) != nullptr; }, 30s));
    Browser::shared().navigate(other, true);
    EXPECT_TRUE(qmtest::waitUntil([&] { return rowModel(other + QStringLiteral("/.also")) != nullptr; }, 30s));
    AppSettings::shared().setShowHiddenFiles(false);
}

// Files & Operations: stored values that are none of the pickers' options show no choice and are
// not rewritten; a pick writes; the extraction folder's "Choose…" starts in the stored folder;
// "Clear finished operations" shows while finished jobs are listed and removes them, while
// "Recorded right now" keeps counting the history.
TEST_F(LookPanes, OperationsPaneKeepsOffListValuesAndClearsFinishedJobs)
{
    AppSettings::shared().setTrashWarnMB(2048);
    AppSettings::shared().setTrashAutoEmptyDays(14);
    AppSettings::shared().setExtractLocation(ExtractLocation::beside);
    const QString source = folder + QStringLiteral("/copy me.txt");
    ASSERT_TRUE(qmtest::writeFile(source, "x"));
    const QString into = QFileInfo(qmtest::makeTempDir(QStringLiteral("into"))).canonicalFilePath();
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(QStringLiteral("operations"), QStringLiteral("operationsPane")), nullptr);

    EXPECT_EQ(control(QStringLiteral("choice_trashWarnMB"))->property("currentIndex").toInt(), -1);
    EXPECT_EQ(control(QStringLiteral("choice_trashAutoEmptyDays"))->property("currentIndex").toInt(), -1);
    EXPECT_EQ(AppSettings::shared().trashWarnMB(), 2048);
    EXPECT_EQ(AppSettings::shared().trashAutoEmptyDays(), 14);
    pick(QStringLiteral("choice_trashWarnMB"), 3);
    EXPECT_EQ(AppSettings::shared().trashWarnMB(), 1024);

    // Extraction: the chosen folder's path is the detail, shown as stored.
    EXPECT_EQ(control(QStringLiteral("chooseExtractFolder")), nullptr);
    pick(QStringLiteral("choice_extractLocation"), 1);
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("chooseExtractFolder")) != nullptr; }));
    QStringList startedIn;
    const QString stored = AppSettings::shared().extractFolder();
    FolderChooser::shared().setAskOne([&](const QString&, const QString& startIn, FolderChooser::Done done) {
        startedIn << startIn;
        done({into});
    });
    click(QStringLiteral("chooseExtractFolder"));
    ASSERT_TRUE(qmtest::waitUntil([&] { return AppSettings::shared().extractFolder() == into; }));
    EXPECT_EQ(startedIn, QStringList{stored});
    EXPECT_EQ(control(QStringLiteral("extractIntoRow"))->property("detail").toString(), into);
    pick(QStringLiteral("choice_extractLocation"), 0);
    EXPECT_EQ(AppSettings::shared().extractFolder(), into) << "kept for the next time";

    // A finished copy: listed until cleared, recorded after.
    FileOperationQueue& queue = FileOperationQueue::shared();
    const int recordedBefore = int(queue.history().size());
    EXPECT_EQ(control(QStringLiteral("clearFinished")), nullptr);
    ASSERT_TRUE(queue.submit(FileOperationKind::copy, {source}, into).has_value());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !queue.hasActive() && int(queue.history().size()) == recordedBefore + 1; }, 30s));
    QQuickItem* fact = control(QStringLiteral("recordedNow"));
    ASSERT_NE(fact, nullptr);
    EXPECT_TRUE(qmtest::waitUntil([&] { return fact->property("value").toString() == QString::number(recordedBefore + 1); }));
    ASSERT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("clearFinished")) != nullptr; }));
    click(QStringLiteral("clearFinished"));
    EXPECT_TRUE(qmtest::waitUntil([&] { return control(QStringLiteral("clearFinished")) == nullptr; }));
    EXPECT_TRUE(queue.jobs().isEmpty());
    EXPECT_EQ(fact->property("value").toString(), QString::number(recordedBefore + 1)) << "the history stays";

    const QString file = Defaults::shared().filePath();
    quit();
    const Defaults kept(file);
    EXPECT_EQ(kept.integerValue(QStringLiteral("QVR.settings.trashWarnMB")), 1024);
    EXPECT_EQ(kept.integerValue(QStringLiteral("QVR.settings.trashAutoEmptyDays")), 14);
    EXPECT_EQ(kept.stringValue(QStringLiteral("QVR.settings.extractFolder")), into);
    AppSettings::shared().setTrashAutoEmptyDays(0);
}

// Search: "Stop after" steps by 500 from the default, reads with the locale's grouping and reaches
// 50,000 at its end; the switches write their settings.
TEST_F(LookPanes, SearchPaneSteppersAndSwitches)
{
    AppSettings::shared().setDeepSearchLimit(3000);
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(openPane(QStringLiteral("search"), QStringLiteral("searchPane")), nullptr);
    QQuickItem* stepper = control(QStringLiteral("stepper_deepSearchLimit"));
    ASSERT_NE(stepper, nullptr);
    const auto shown = [&] { return findShown(stepper, QStringLiteral("stepperValue"))->property("text").toString(); };
    EXPECT_EQ(shown(), QLocale().toString(3000));
    click(QStringLiteral("stepperUp"));
    EXPECT_EQ(AppSettings::shared().deepSearchLimit(), 3500);
    EXPECT_EQ(shown(), QLocale().toString(3500));
    AppSettings::shared().setDeepSearchLimit(49'600);
    click(QStringLiteral("stepperUp"));
    EXPECT_EQ(AppSettings::shared().deepSearchLimit(), 50'000);
    EXPECT_FALSE(findShown(stepper, QStringLiteral("stepperUp"))->isEnabled());

    const bool typing = AppSettings::shared().searchWhileTyping();
    click(QStringLiteral("switch_searchWhileTyping"));
    EXPECT_EQ(AppSettings::shared().searchWhileTyping(), !typing);
    const bool hidden = AppSettings::shared().searchHiddenFiles();
    click(QStringLiteral("switch_searchHiddenFiles"));
    EXPECT_EQ(AppSettings::shared().searchHiddenFiles(), !hidden);

    const QString file = Defaults::shared().filePath();
    quit();
    const Defaults kept(file);
    EXPECT_EQ(kept.integerValue(QStringLiteral("QVR.settings.searchLimit")), 50'000);
    AppSettings::shared().setDeepSearchLimit(3000);
}
