// The first run's stage kit as drawn by Qt Quick's software renderer (the tests' and the program's
// renderer on machines without a graphics card): a heading's pixels carry its gradients, a glass
// panel shows its shadow, border and halo, the thread lights the curve between two marked places,
// an entrance follows the position, and the stage ticks only while it moves.
#include "Core/OnboardingStage/StageRamp.h"
#include "StageContext.h"
#include "StageEngine.h"
#include "StageLook.h"
#include "Theme/PaintedImageItem.h"
#include "support/QmlWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cmath>

using namespace qm;

namespace {

// The pixels of `image` inside `rect` (window points at pixel ratio 1) brighter than `floor`.
QList<QColor> stageInkIn(const QImage& image, const QRectF& rect, int floor = 60)
{
    QList<QColor> out;
    const QRect r = rect.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > floor)
                out.append(c);
        }
    return out;
}

QColor stageMean(const QList<QColor>& colours)
{
    double r = 0, g = 0, b = 0;
    for (const QColor& c : colours) {
        r += c.red();
        g += c.green();
        b += c.blue();
    }
    const double n = std::max<qsizetype>(colours.size(), 1);
    return QColor(int(r / n), int(g / n), int(b / n));
}

int stageDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QRectF stageSceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QList<QQuickItem*> stageItemsNamed(QQuickItem* under, const QString& name)
{
    QList<QQuickItem*> out;
    for (QQuickItem* child : under->childItems()) {
        if (child->objectName() == name && child->isVisible())
            out.append(child);
        out.append(stageItemsNamed(child, name));
    }
    return out;
}

} // namespace

TEST(OnboardingStageView, HeadingPixelsCarryTheGradients)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("OnboardingStage { anchors.fill: parent; motion: false\n"
                         "  OnboardingPage { page: 0\n"
                         "    OnboardingHeading { x: 20; y: 40; width: 860; size: 64; maxWidth: 860\n"
                         "      runs: [{text: \"Welcome to\", accent: false}, {text: \"Quillmoor.\", accent: true}] } } }",
                         {900, 300}))
        << qml.error().toStdString();
    QList<QQuickItem*> words;
    ASSERT_TRUE(qmtest::waitUntil([&] {
        words = stageItemsNamed(qml.window->contentItem(), "headingWord");
        return words.size() == 3 && words[2]->width() > 0;
    }));
    const QImage shot = qml.window->grabWindow();
    ASSERT_FALSE(shot.isNull());

    // The plain words: white at the top of the letters, greyish violet at the bottom.
    for (QQuickItem* word : words.mid(0, 2)) {
        const QRectF r = stageSceneRect(word);
        const QList<QColor> ink = stageInkIn(shot, r);
        ASSERT_GT(ink.size(), 100) << "the word is drawn";
        const QColor top = stageMean(stageInkIn(shot, r.adjusted(0, 0, 0, -r.height() * 0.6)));
        const QColor bottom = stageMean(stageInkIn(shot, r.adjusted(0, r.height() * 0.55, 0, 0)));
        EXPECT_GT(top.lightness(), bottom.lightness() + 20) << word->property("text").toString().toStdString();
    }
    // The accented word: ramp[6] at its leading end, ramp[3] at its trailing end.
    const StageRamp ramp = StageLook::currentRamp();
    const QRectF r = stageSceneRect(words[2]);
    const QColor lead = stageMean(stageInkIn(shot, r.adjusted(0, 0, -r.width() * 0.75, 0)));
    const QColor trail = stageMean(stageInkIn(shot, r.adjusted(r.width() * 0.75, 0, 0, 0)));
    EXPECT_LT(stageDistance(lead, ramp[6]), stageDistance(lead, ramp[3]));
    EXPECT_LT(stageDistance(trail, ramp[3]), stageDistance(trail, ramp[6]));
    EXPECT_GT(stageDistance(lead, trail), 40);
}

// The panel on page 0 at y 0 of a 500-point stage rests 310 points above the reading line: fully
// revealed (rings and bright border).
TEST(OnboardingStageView, GlassPanelShowsItsEdgeHaloAndShadow)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("Rectangle { anchors.fill: parent; color: \"#707070\" }\n"
                         "OnboardingStage { anchors.fill: parent; motion: false\n"
                         "  OnboardingPage { page: 0\n"
                         "    OnboardingGlass { x: 150; y: 100; width: 300; height: 200; radius: 20; pageY: 0 } } }",
                         {600, 500}))
        << qml.error().toStdString();
    QQuickItem* glass = nullptr;
    ASSERT_TRUE(qmtest::waitUntil([&] { return (glass = qml.window->findChild<QQuickItem*>("onboardingGlass")) != nullptr; }));
    EXPECT_DOUBLE_EQ(glass->property("reveal").toDouble(), 1.0);
    const QImage shot = qml.window->grabWindow();
    const QColor ground(0x70, 0x70, 0x70);
    EXPECT_LT(stageDistance(shot.pixelColor(300, 485), ground), 6) << "far from the panel: the window";

    // The shadow falls below the panel, darker than the ground.
    const QColor under = shot.pixelColor(300, 325);
    EXPECT_LT(under.lightness(), ground.lightness() - 15);
    // The body is a dark violet, not the ground.
    const QColor body = shot.pixelColor(300, 200);
    EXPECT_LT(body.lightness(), 60);
    EXPECT_GT(body.blue(), body.green());
    // The border along the top edge is brighter than the body just inside it.
    const QColor edge = shot.pixelColor(300, 100);
    EXPECT_GT(edge.lightness(), shot.pixelColor(300, 110).lightness() + 20);
    // The halo just outside the top edge is tinted toward the accent's violet.
    const QColor halo = shot.pixelColor(300, 98);
    EXPECT_GT(halo.blue() - halo.green(), 15);
    EXPECT_LT(std::abs(shot.pixelColor(300, 60).blue() - shot.pixelColor(300, 60).green()), 6) << "beyond the halo";
}

// Hero window on page 0 and page 1's pill: one curve from (450, 276) to (450, 646); the reading
// line of the 600-point stage at rest is at 372.
TEST(OnboardingStageView, ThreadLightsTheCurveBetweenMarkedPlaces)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("OnboardingStage { anchors.fill: parent; motion: false\n"
                         "  OnboardingPage { page: 0\n"
                         "    Item { x: 350; y: 100; width: 200; height: 200; StageContext.anchor: \"heroWindowBottom\" } }\n"
                         "  OnboardingPage { page: 1\n"
                         "    Item { x: 405; y: 50; width: 90; height: 32; StageContext.anchor: \"pill1\" } } }",
                         {900, 600}))
        << qml.error().toStdString();
    auto* thread = qml.window->findChild<QQuickItem*>("onboardingThread");
    ASSERT_TRUE(thread);
    ASSERT_TRUE(qmtest::waitUntil([&] { return thread->property("drawn").toMap().value("stretches").toInt() == 1; }));
    const QVariantMap drawn = thread->property("drawn").toMap();
    EXPECT_TRUE(drawn.value("head").toBool());
    const QImage shot = qml.window->grabWindow();
    const QColor lit = shot.pixelColor(450, 320);
    const QColor unlit = shot.pixelColor(450, 520);
    EXPECT_GT(lit.lightness(), 80) << "above the reading line: lit";
    EXPECT_GT(lit.blue(), lit.green());
    EXPECT_GT(unlit.lightness(), 5) << "below it: the faint base line";
    EXPECT_LT(unlit.lightness(), 40);
    EXPECT_LT(shot.pixelColor(100, 520).lightness(), 3) << "away from the thread";
}

// Under the software renderer the thread's picture holds only the bands its drawing reaches: every
// pixel the whole-stage picture paints lies in a band shown, and the bands leave most of the stage
// out, at rest and moving fast (the widest head).
TEST(OnboardingStageView, ThreadPictureHoldsOnlyWhatItDraws)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("OnboardingStage { anchors.fill: parent; motion: false\n"
                         "  OnboardingPage { page: 0\n"
                         "    Item { x: 350; y: 100; width: 200; height: 200; StageContext.anchor: \"heroWindowBottom\" } }\n"
                         "  OnboardingPage { page: 1\n"
                         "    Item { x: 100; y: 50; width: 90; height: 32; StageContext.anchor: \"pill1\" }\n"
                         "    Item { x: 600; y: 150; width: 240; height: 240; StageContext.anchor: \"eclipse\" } }\n"
                         "  OnboardingPage { page: 2\n"
                         "    Item { x: 405; y: 40; width: 90; height: 32; StageContext.anchor: \"pill2\" } } }",
                         {900, 600}))
        << qml.error().toStdString();
    auto* thread = qml.window->findChild<QQuickItem*>("onboardingThread");
    ASSERT_TRUE(thread);
    const struct {
        double pos, velocity;
    } cases[] = {{0, 0}, {0.45, 3.2}, {0.8, 1}, {1, 0}, {1.6, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        thread->setProperty("pos", c.pos);
        thread->setProperty("velocity", c.velocity);
        qml.window->grabWindow();   // a sync: the picture shown is made
        const QVariantMap drawn = thread->property("drawn").toMap();
        ASSERT_TRUE(drawn.contains("shown")) << "the picture shown is the whole stage";
        QList<QRectF> shown;
        double area = 0;
        for (const QVariant& v : drawn.value("shown").toList()) {
            shown.append(v.toRectF());
            area += shown.last().width() * shown.last().height();
        }
        EXPECT_GT(drawn.value("stretches").toInt(), 0);
        EXPECT_LT(area, 0.5 * 900 * 600);
        // The whole picture, as a graphics API shows it (one clear pixel round it).
        const QImage whole = static_cast<PaintedImageItem*>(thread)->render(1);
        int painted = 0, outside = 0;
        for (int y = 1; y < whole.height() - 1; ++y)
            for (int x = 1; x < whole.width() - 1; ++x) {
                if (qAlpha(whole.pixel(x, y)) == 0)
                    continue;
                ++painted;
                const QPointF at(x - 1 + 0.5, y - 1 + 0.5);
                outside += std::none_of(shown.cbegin(), shown.cend(), [&](const QRectF& r) { return r.contains(at); });
            }
        EXPECT_GT(painted, 1000);
        EXPECT_EQ(outside, 0);
    }
}

TEST(OnboardingStageView, EntranceAndContextFollowTheStage)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("Item { objectName: \"outside\"; readonly property size stageSize: StageContext.size }\n"
                         "OnboardingStage { objectName: \"stage\"; anchors.fill: parent; motion: true\n"
                         "  OnboardingPage { page: 1\n"
                         "    Rectangle { objectName: \"element\"; y: 360; width: 100; height: 40\n"
                         "      readonly property int page: StageContext.page\n"
                         "      StageScrub { kind: StageLook.Rise; y: 0.4 } }\n"
                         // A glass panel's entrance moves the whole panel, not only what sits on it.
                         "    OnboardingGlass { objectName: \"glass\"; y: 420\n"
                         "      Item { objectName: \"glassContent\"; implicitWidth: 100; implicitHeight: 40 }\n"
                         "      StageScrub { kind: StageLook.Rise; y: 0.4 } } } }",
                         {800, 600}))
        << qml.error().toStdString();
    EXPECT_EQ(qml.window->findChild<QObject*>("outside")->property("stageSize").toSizeF(), QSizeF(1000, 700));
    auto* element = qml.window->findChild<QQuickItem*>("element");
    auto* glass = qml.window->findChild<QQuickItem*>("glass");
    auto* glassContent = qml.window->findChild<QQuickItem*>("glassContent");
    auto* stage = qml.window->findChild<QQuickItem*>("stage");
    ASSERT_TRUE(element && glass && glassContent && stage);
    EXPECT_EQ(element->property("page").toInt(), 1);
    EXPECT_EQ(StageContext::of(element)->size(), QSizeF(800, 600));
    for (QQuickItem* scrubbed : {element, glass}) {
        SCOPED_TRACE(scrubbed->objectName().toStdString());
        EXPECT_EQ(scrubbed->opacity(), 0);
        EXPECT_DOUBLE_EQ(scrubbed->scale(), 0.9);
        EXPECT_FALSE(scrubbed->isEnabled());
    }
    EXPECT_EQ(glassContent->parentItem()->opacity(), 1) << "the panel's content slot is not scrubbed on its own";
    EXPECT_EQ(glassContent->parentItem()->scale(), 1);
    stage->setProperty("step", 1);
    ASSERT_TRUE(qmtest::waitUntil([&] { return element->scale() == 1 && glass->scale() == 1; }, std::chrono::seconds(60)));
    EXPECT_EQ(element->opacity(), 1);
    EXPECT_TRUE(element->isEnabled());
    EXPECT_EQ(glass->opacity(), 1);
    // With motion off every element shows its final state wherever the stage is.
    stage->setProperty("motion", false);
    stage->setProperty("step", 0);
    ASSERT_TRUE(qmtest::waitUntil([&] { return StageContext::of(element)->pos() == 0; }));
    EXPECT_EQ(element->opacity(), 1);
    EXPECT_EQ(element->scale(), 1);
}

// While the stage moves every entrance tilts its element with the stage's speed. The software
// renderer (the tests' renderer) gets it flat: no perspective (the edges stay parallel), the height
// squashed by the turn's cosine about the centre.
TEST(OnboardingStageView, TiltUnderTheSoftwareRendererIsFlat)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("Item { anchors.fill: parent\n"
                         "  StageContext.size: Qt.size(800, 600); StageContext.motion: true\n"
                         "  StageContext.pos: 1; StageContext.velocity: 3.2\n"
                         "  Item { StageContext.page: 1\n"
                         "    Rectangle { objectName: \"short\"; x: 100; y: 100; width: 200; height: 100\n"
                         "      StageScrub { kind: StageLook.Rise; y: 0.2 } }\n"
                         "    Rectangle { objectName: \"tall\"; x: 400; width: 200; height: 600\n"
                         "      StageScrub { kind: StageLook.Rise; y: 0.2 } } } }",
                         {800, 600}))
        << qml.error().toStdString();
    ASSERT_EQ(qml.window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    const double squash = std::cos(4 * M_PI / 180);   // the tilt at 3.2 pages a second and more
    struct Case {
        const char* name;
        QRectF rect;     // the element's own rectangle, in the window
        double height;   // as drawn
    };
    for (const Case& c : {Case{"short", {100, 100, 200, 100}, 100 * squash}, Case{"tall", {400, 0, 200, 600}, 600 * squash}}) {
        SCOPED_TRACE(c.name);
        auto* item = qml.window->findChild<QQuickItem*>(c.name);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->scale(), 1) << "the entrance is over";
        const QPointF tl = item->mapToScene({0, 0}), tr = item->mapToScene({c.rect.width(), 0});
        const QPointF bl = item->mapToScene({0, c.rect.height()}), br = item->mapToScene({c.rect.width(), c.rect.height()});
        EXPECT_NEAR(tr.x() - tl.x(), c.rect.width(), 1e-3) << "the top edge keeps its width";
        EXPECT_NEAR(br.x() - bl.x(), c.rect.width(), 1e-3) << "the bottom edge keeps its width";
        EXPECT_NEAR(tl.x(), c.rect.x(), 1e-3);
        EXPECT_NEAR(bl.y() - tl.y(), c.height, 1e-3);
        EXPECT_NEAR((tl.y() + bl.y()) / 2, c.rect.center().y(), 1e-3) << "squashed about its centre";
    }
}

// Pacing: the engine ticks while the stage moves toward a new page and not at all at rest, however
// many frames the window draws.
TEST(OnboardingStageView, TicksOnlyWhileMoving)
{
    qmtest::QmlWindow qml;
    ASSERT_TRUE(qml.open("OnboardingStage { objectName: \"stage\"; anchors.fill: parent; motion: true\n"
                         "  OnboardingPage { page: 0; OnboardingPill { x: 20; y: 20; title: \"Welcome\" } } }",
                         {600, 400}))
        << qml.error().toStdString();
    auto* stage = qml.window->findChild<QQuickItem*>("stage");
    auto* engine = stage->property("engine").value<StageEngine*>();
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->awake());
    const auto frames = [&](int n) {
        int swapped = 0;
        const auto link = QObject::connect(qml.window.get(), &QQuickWindow::frameSwapped, [&] { ++swapped; });
        const bool drawn = qmtest::waitUntil([&] {
            qml.window->update();
            return swapped >= n;
        });
        QObject::disconnect(link);
        return drawn;
    };
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(engine->ticks(), 0) << "at rest";

    stage->setProperty("step", 1);
    EXPECT_TRUE(engine->awake());
    ASSERT_TRUE(qmtest::waitUntil([&] { return !engine->awake(); }, std::chrono::seconds(60)));
    EXPECT_EQ(engine->pos(), 1.0);
    EXPECT_EQ(engine->velocity(), 0.0);
    const int moved = engine->ticks();
    EXPECT_GT(moved, 2);
    ASSERT_TRUE(frames(5));
    EXPECT_EQ(engine->ticks(), moved) << "at rest again";

    // With motion off a new page is there at once: the engine never wakes for it, so no frame
    // shows the old page.
    stage->setProperty("motion", false);
    stage->setProperty("step", 0);
    EXPECT_EQ(engine->pos(), 0.0);
    EXPECT_FALSE(engine->awake());
    EXPECT_EQ(engine->ticks(), moved);
}
