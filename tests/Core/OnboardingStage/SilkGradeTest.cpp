// The silk video's grade: the 256-entry ramp, the veil, the melt between palettes and a frame graded
// on the processor.
#include "Core/OnboardingStage/SilkGrade.h"

#include <gtest/gtest.h>

#include <QColor>

using namespace qm;

namespace {

const QList<quint32> kSilkGradeViolet = {0x4F4099, 0x634CBB, 0x7055CF, 0x9065E9, 0xB477EC, 0xD887EB, 0xEC9BF1};

SilkRgb silkGradeLinear(quint32 hex)
{
    const SilkRgb s = SilkRamp::fromHexes({hex}).stops[0];
    return {SilkGrade::toLinear(s[0]), SilkGrade::toLinear(s[1]), SilkGrade::toLinear(s[2])};
}

void expectSilkRgbNear(const SilkRgb& got, const SilkRgb& want, float tolerance, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tolerance) << what << " channel " << c;
}

} // namespace

TEST(SilkGrade, TableKeepsTheGroundBelow62AndTheLastStopFrom250)
{
    const SilkRamp ramp = SilkRamp::fromHexes(kSilkGradeViolet);
    const SilkGrade::Table table = SilkGrade::table(ramp);
    const SilkRgb ground = {SilkGrade::toLinear(0.02f), SilkGrade::toLinear(0.02f), SilkGrade::toLinear(0.03f)};
    const SilkRgb last = silkGradeLinear(kSilkGradeViolet.last());
    struct Row {
        int entry;
        bool isGround;
        bool isLast;
    };
    const Row rows[] = {{0, true, false}, {61, true, false}, {62, false, false},
                        {249, false, false}, {250, false, true}, {255, false, true}};
    for (const Row& row : rows) {
        const SilkRgb& e = table[row.entry];
        const bool atGround = e == ground;
        bool atLast = true;
        for (int c = 0; c < 3; ++c)
            atLast = atLast && std::abs(e[c] - last[c]) < 1e-6f;
        EXPECT_EQ(atGround, row.isGround) << "entry " << row.entry;
        EXPECT_EQ(atLast, row.isLast) << "entry " << row.entry;
    }
    // Entry 62 lies just above the ground, entry 249 just below the last stop; the ramp only rises
    // toward its end here, never jumps back.
    for (int c = 0; c < 3; ++c) {
        EXPECT_GT(table[62][c], ground[c]);
        EXPECT_LT(table[62][c] - ground[c], 0.002f);
        EXPECT_LT(last[c] - table[249][c], 0.01f);
    }
    // The 1.35 power gives the dark half of the stops more entries: the first stop sits past entry 62
    // by more entries than the last but one sits before entry 250.
    const SilkRgb first = silkGradeLinear(kSilkGradeViolet.first());
    int firstAt = 0;
    while (table[firstAt][2] < first[2] - 1e-4f)
        ++firstAt;
    EXPECT_GT(firstAt - 62, 20);
}

TEST(SilkGrade, ShortRampsFallBackToTheGround)
{
    const SilkGrade::Table empty = SilkGrade::table({});
    for (int i : {0, 100, 255})
        expectSilkRgbNear(empty[i], {SilkGrade::toLinear(0.02f), SilkGrade::toLinear(0.02f), SilkGrade::toLinear(0.03f)}, 1e-7f, "empty");
    // One stop: dark pixels stay ground, the brightest reach that stop.
    const SilkGrade::Table one = SilkGrade::table(SilkRamp::fromHexes({0xFF8000}));
    expectSilkRgbNear(one[10], SilkGrade::table({})[10], 1e-7f, "one stop, dark");
    expectSilkRgbNear(one[255], silkGradeLinear(0xFF8000), 1e-6f, "one stop, bright");
}

TEST(SilkGrade, VeilCoversTopAndBottomByOpacity)
{
    struct Row {
        float veil, opacity, alpha;
    };
    const Row rows[] = {{0.3f, 0.5f, 0.9007f}, {0.72f, 0.5f, 0.9868f}, {0.3f, 1.f, 0.5437f}, {0.72f, 1.f, 0.9392f},
                        {1.f, 1.f, 1.f}, {0.f, 1.f, 0.f}};
    for (const Row& row : rows)
        EXPECT_NEAR(SilkGrade::veilAlpha(row.veil, row.opacity), row.alpha, 5e-5f) << row.veil << " at " << row.opacity;
}

TEST(SilkGrade, GradeSizeCapsTheWidthOnly)
{
    struct Row {
        QSize clip;
        double width;
        QSize want;
    };
    const Row rows[] = {{{1920, 1080}, 720, {720, 405}}, {{1920, 1080}, 2000, {1920, 1080}},
                        {{640, 360}, 480, {480, 270}},   {{641, 361}, 480, {480, 270}}, {{0, 0}, 720, {0, 0}}};
    for (const Row& row : rows)
        EXPECT_EQ(SilkGrade::gradeSize(row.clip, row.width), row.want) << row.clip.width() << " at " << row.width;
}

TEST(SilkGrade, MixAndMeltKeepTheStartingLength)
{
    const SilkRamp a = SilkRamp::fromHexes({0x000000, 0xFFFFFF, 0x808080});
    const SilkRamp b = SilkRamp::fromHexes({0xFFFFFF, 0x000000});
    const SilkRamp half = a.mixed(b, 0.5f);
    ASSERT_EQ(half.stops.size(), 3);
    EXPECT_FLOAT_EQ(half.stops[0][0], 0.5f);
    EXPECT_FLOAT_EQ(half.stops[1][1], 0.5f);
    EXPECT_EQ(half.stops[2], a.stops[2]);   // beyond the other ramp: kept
    EXPECT_TRUE(SilkRamp{}.mixed(b, 0.5f).stops.isEmpty());

    // The melt eases (smoothstep): a quarter of the way in it has gone 15.6 % of the way.
    EXPECT_NEAR(SilkGrade::meltAt(a, b, 0.1375, 0.55).stops[0][0], 0.15625f, 1e-5f);
    EXPECT_EQ(SilkGrade::meltAt(a, b, 0.55, 0.55), b);
    EXPECT_EQ(SilkGrade::meltAt(a, b, 0.0, 0.0), b);   // no melt: the new colours at once
    EXPECT_EQ(SilkGrade::meltAt(a, b, 0.0, 0.55), a);
}

TEST(SilkGrade, GradedFrameFollowsTheGreyLevelAndTheVeil)
{
    // Three columns: black, a mid grey and white; the table decides their colours.
    QImage frame(3, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        frame.setPixel(0, y, qRgb(0, 0, 0));
        frame.setPixel(1, y, qRgb(160, 160, 160));
        frame.setPixel(2, y, qRgb(255, 255, 255));
    }
    const SilkRamp ramp = SilkRamp::fromHexes(kSilkGradeViolet);
    const QImage plain = SilkGrade::gradeImage(frame, ramp, std::nullopt);
    ASSERT_EQ(plain.size(), frame.size());
    EXPECT_EQ(plain.pixel(0, 0), qRgb(5, 5, 8));                      // the ground
    EXPECT_EQ(plain.pixel(2, 0), QColor(0xEC9BF1).rgb());              // the last stop
    const SilkRgb mid = SilkGrade::table(ramp)[160];
    EXPECT_EQ(plain.pixel(1, 2), qRgb(qRound(SilkGrade::toSrgb(mid[0]) * 255), qRound(SilkGrade::toSrgb(mid[1]) * 255),
                                      qRound(SilkGrade::toSrgb(mid[2]) * 255)));
    // A colour is coloured by its luma alone: pure green is as bright as grey 182.
    QImage green(1, 1, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    QImage grey(1, 1, QImage::Format_RGB32);
    grey.fill(qRgb(182, 182, 182));
    const QColor g1 = SilkGrade::gradeImage(green, ramp, std::nullopt).pixelColor(0, 0);
    const QColor g2 = SilkGrade::gradeImage(grey, ramp, std::nullopt).pixelColor(0, 0);
    EXPECT_LE(std::abs(g1.blue() - g2.blue()), 1);

    // The veil darkens the white column more at the bottom than at the top; at opacity 0 only the
    // veil's violet black shows.
    const QImage veiled = SilkGrade::gradeImage(frame, ramp, SilkGrade::Finish{0.5f, 0.3f, 0.72f});
    EXPECT_LT(qBlue(veiled.pixel(2, 0)), qBlue(plain.pixel(2, 0)));
    EXPECT_LT(qBlue(veiled.pixel(2, 3)), qBlue(veiled.pixel(2, 0)));
    const QImage covered = SilkGrade::gradeImage(frame, ramp, SilkGrade::Finish{0.f, 0.3f, 0.72f});
    EXPECT_EQ(covered.pixel(2, 1), qRgb(5, 4, 10));
    EXPECT_TRUE(SilkGrade::gradeImage(QImage(), ramp, std::nullopt).isNull());

    // A wide frame is graded at the grade width.
    QImage wide(1920, 1080, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    EXPECT_EQ(SilkGrade::gradeImage(wide, ramp, std::nullopt, 720).size(), QSize(720, 405));
}

// A grey frame is graded from colours kept per ramp, veil and height: whatever was graded before, it
// comes out as the same frame read as RGB does; and a picture given to write over is written over
// only when nobody else holds it.
TEST(SilkGrade, GreyFramesGradeAlikeWhateverCameBefore)
{
    const auto greyFrame = [](int height) {
        QImage grey(256, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 256; ++x)
                grey.scanLine(y)[x] = uchar((x + y * 37) % 256);
        return grey;
    };
    struct Look {
        QList<quint32> ramp;
        std::optional<SilkGrade::Finish> finish;
        int height;
    };
    const Look looks[] = {
        {kSilkGradeViolet, SilkGrade::Finish{0.5f, 0.3f, 0.72f}, 9},
        {{0x103010, 0x228B22, 0x90F090}, SilkGrade::Finish{0.5f, 0.3f, 0.72f}, 9},
        {kSilkGradeViolet, SilkGrade::Finish{1.f, 0.3f, 0.72f}, 9},
        {kSilkGradeViolet, SilkGrade::Finish{0.5f, 0.3f, 0.72f}, 5},
        {kSilkGradeViolet, std::nullopt, 9},
    };
    // Twice round, so that each look comes after every other one.
    for (int round = 0; round < 2; ++round)
        for (const Look& look : looks) {
            const QImage grey = greyFrame(look.height);
            const SilkRamp ramp = SilkRamp::fromHexes(look.ramp);
            const QImage graded = SilkGrade::gradeImage(grey, ramp, look.finish);
            const QImage reference = SilkGrade::gradeImage(grey.convertToFormat(QImage::Format_RGB32), ramp, look.finish);
            EXPECT_EQ(graded, reference) << "look of " << look.ramp.size() << " stops, height " << look.height
                                         << (look.finish ? " veiled" : "") << ", round " << round;
        }

    const SilkRamp violet = SilkRamp::fromHexes(kSilkGradeViolet);
    const QImage grey = greyFrame(9);
    const QImage first = SilkGrade::gradeImage(grey, violet, std::nullopt);
    // Held here too: left alone, the grade comes in a picture of its own.
    QImage shown = first;
    const QImage before = shown.copy();
    const QImage veiled = SilkGrade::gradeImage(grey, violet, SilkGrade::Finish{}, 720, shown);
    EXPECT_EQ(shown, before);
    EXPECT_NE(veiled.constBits(), shown.constBits());
    // Held nowhere else: written over.
    QImage spare = SilkGrade::gradeImage(grey, violet, std::nullopt);
    const uchar* bits = spare.constBits();
    const QImage again = SilkGrade::gradeImage(grey, violet, SilkGrade::Finish{}, 720, std::move(spare));
    EXPECT_EQ(again.constBits(), bits);
    EXPECT_EQ(again, veiled);
}
