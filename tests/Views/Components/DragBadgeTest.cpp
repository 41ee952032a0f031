#include "ComponentFakes.h"
#include "support/TestSupport.h"

#include "Views/Components/DragStarter.h"
#include "Views/DragBadgeWindow/DragBadgePresenter.h"

#include <QPointer>
#include <QRegion>
#include <QWindow>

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

// The floating badge window: where it sits for a pointer, the two grounds, one window at a time,
// nothing for an empty or a gone drag, and no window or move left after hiding.
TEST(DragBadgeWindow, FollowsThePointerOnTheGroundTheDesktopAllowsAndGoesWhenHidden)
{
    // The window's corner for the pointer at (500, 400): 23 and 30 points up-left on the floating
    // ground (its clear margin of 11 around the card), 12 and 19 on the opaque one.
    struct Place { DragBadge::Ground ground; QPoint pointer; QPoint corner; };
    for (const Place& c : {Place{DragBadge::Ground::floating, {500, 400}, {477, 370}},
                           Place{DragBadge::Ground::opaque, {500, 400}, {488, 381}},
                           Place{DragBadge::Ground::floating, {0, 0}, {-23, -30}}}) {
        SCOPED_TRACE(c.pointer.x());
        EXPECT_EQ(DragBadgePresenter::origin(c.pointer, c.ground), c.corner);
    }

    ThumbSource::setShared(std::make_shared<qmtest::FakeThumbs>());
    const QString dir = qmtest::makeTempDir();
    QStringList paths;
    for (const char* name : {"Holiday.jpg", "b.txt", "c.txt"}) {
        paths.append(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(qmtest::writeFile(paths.last(), "x"));
    }
    QPoint pointer(300, 200);
    bool composites = true;
    bool places = true;
    DragBadgePresenter presenter;
    presenter.setDesktop({[&] { return places; }, [&] { return composites; }, [&] { return pointer; }});

    // Nothing to picture, a gone file, a desktop that places no windows: nothing shows.
    presenter.show({}, std::nullopt);
    EXPECT_FALSE(presenter.isShown());
    presenter.show({dir + QStringLiteral("/gone")}, std::nullopt);
    EXPECT_FALSE(presenter.isShown());
    places = false;
    presenter.show(paths, paths[0]);
    EXPECT_FALSE(presenter.isShown());
    places = true;

    struct Ground { bool composites; DragBadge::Ground ground; int height; };
    for (const Ground& g : {Ground{true, DragBadge::Ground::floating, 60}, Ground{false, DragBadge::Ground::opaque, 38}}) {
        SCOPED_TRACE(g.composites ? "blending desktop" : "no compositing manager");
        composites = g.composites;
        presenter.show(paths.mid(0, 1), std::nullopt);
        const int oneWide = presenter.picture().width();
        QPointer<QWindow> first = presenter.window();
        presenter.show(paths, paths[0]);
        // One window at a time: the first one went.
        EXPECT_TRUE(first.isNull());
        QWindow* window = presenter.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(presenter.ground(), g.ground);
        EXPECT_TRUE(window->flags().testFlag(Qt::WindowTransparentForInput)) << "the badge takes no click";
        EXPECT_TRUE(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_EQ(window->height(), g.height);
        EXPECT_GT(presenter.picture().width(), oneWide) << "three files carry the count";
        EXPECT_EQ(window->position(), DragBadgePresenter::origin(pointer, g.ground));
        const QImage picture = presenter.picture();
        const QRgb corner = picture.pixel(0, 0);
        if (g.ground == DragBadge::Ground::opaque) {
            // Opaque to the corners, and the window cut to the card's rounded shape.
            EXPECT_EQ(qAlpha(corner), 255);
            EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, window->height() / 2)));
            EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, 1)));
            EXPECT_FALSE(window->mask().contains(QPoint(window->width() - 1, window->height() - 1)));
        } else {
            EXPECT_EQ(qAlpha(corner), 0) << "the clear margin around the floating card";
            EXPECT_TRUE(window->mask().isEmpty());
            EXPECT_TRUE(window->requestedFormat().hasAlpha());
        }
        // The window follows the pointer.
        const int placed = presenter.placements();
        pointer = QPoint(640, 480);
        EXPECT_TRUE(qmtest::waitUntil([&] { return window->position() == DragBadgePresenter::origin(pointer, g.ground); }));
        EXPECT_GT(presenter.placements(), placed);

        // Hidden: no window, no more moves.
        QPointer<QWindow> shown = window;
        presenter.hide();
        EXPECT_FALSE(presenter.isShown());
        EXPECT_TRUE(shown.isNull());
        EXPECT_TRUE(presenter.picture().isNull());
        EXPECT_FALSE(presenter.isFollowing());
        presenter.hide();   // nothing shown: nothing happens
        pointer = QPoint(300, 200);
    }
    ThumbSource::setShared(nullptr);
}
