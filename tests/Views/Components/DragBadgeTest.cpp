#include "ComponentFakes.h"
#include "support/TestSupport.h"

#include "Views/Components/DragStarter.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// Pixels of the accent fill: the count capsule is the only place the badge draws it.
int accentPixels(const QImage& image, QColor accent)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::abs(c.red() - accent.red()) < 6 && std::abs(c.green() - accent.green()) < 6
                && std::abs(c.blue() - accent.blue()) < 6)
                ++n;
        }
    return n;
}

} // namespace

TEST(DragBadge, ThreeFilesCarryTheCountAndOneFileNone)
{
    ThumbSource::setShared(std::make_shared<qmtest::FakeThumbs>());
    const QString dir = qmtest::makeTempDir();
    QStringList paths;
    for (const char* name : {"Holiday.jpg", "b.txt", "c.txt"}) {
        paths.append(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
    }
    DragStarter starter;
    const QColor accent(0x8A, 0x66, 0xFF);
    starter.setAccentColors({accent});

    const QImage three = starter.badge(paths, paths[0], 1);
    const QImage one = starter.badge(paths.mid(0, 1), paths[0], 1);
    ASSERT_FALSE(three.isNull());
    ASSERT_FALSE(one.isNull());
    EXPECT_GT(accentPixels(three, accent), 200); // a 22 x 20 capsule, less its rim and digit
    EXPECT_EQ(accentPixels(one, accent), 0);
    // The capsule and its spacing widen the badge; the heights agree (38-point card, 11 around it).
    EXPECT_NEAR(three.width() - one.width(), 8 + DragBadge::countWidth(3), 1.0);
    EXPECT_EQ(three.height(), 60);
    EXPECT_EQ(one.height(), 60);

    // Nothing to picture: no image; a grabbed file wins over the first.
    EXPECT_TRUE(starter.badge({}, QString(), 1).isNull());
    EXPECT_TRUE(starter.badge({dir + QStringLiteral("/gone")}, QString(), 1).isNull());

    // A thousand files widen the capsule beyond 22 points; a long name stays within 190 points.
    EXPECT_GT(DragBadge::countWidth(1000), 22);
    EXPECT_GE(DragBadge::countWidth(3), 22);
    EXPECT_GT(DragBadge::countWidth(1000), DragBadge::countWidth(3));
    const QImage longName = DragBadge::draw(QString(300, QLatin1Char('m')), qmtest::FakeThumbs::picture(Qt::gray, true), 1,
                                            DragBadge::Colours{}, 1);
    EXPECT_LE(longName.width(), int(2 * 11 + 16 + 26 + 8 + DragBadge::kMaxNameWidth + 1));

    // Drawn at twice the pixels for a scale of 2.
    const QImage sharp = starter.badge(paths, paths[0], 2);
    EXPECT_EQ(sharp.height(), 120);
    EXPECT_DOUBLE_EQ(sharp.devicePixelRatio(), 2);
    ThumbSource::setShared(nullptr);
    if (qEnvironmentVariableIsSet("QM_SAVE_PICTURES"))
        sharp.save(qEnvironmentVariable("QM_SAVE_PICTURES") + QStringLiteral("/drag-badge-3.png"));
}
