/*
 * Draws a badge picture for a drag and moves a small window with it along with the pointer. show()
 * begins with hide(), gives up quietly when windows can't be placed or no file can be pictured,
 * then draws, creates the window, places it, shows it and starts the timer that calls place()
 * until hide(). Questions about the desktop go to the functions in m_desktop where they are set,
 * else to the platform.
 */
#include "DragBadgePresenter.h"

#include "Models/FileItem.h"
#include "Platform/DesktopWindows.h"
#include "Theme/Theme.h"
#include "Views/Components/ThumbSource.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace qm {

// The borderless window that shows one badge picture: above every window, outside the window
// manager's stacking (a tooltip-type window), never focused, transparent to the pointer, so that
// the drop goes to whatever lies beneath it.
class DragBadgeWindow : public QRasterWindow {
public:
    DragBadgeWindow(const QImage& picture, DragBadge::Ground ground) : m_picture(picture)
    {
        setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                 | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
        // The picture is measured in device pixels but windows in points: 300 pixels at a ratio of
        // 2 make 150 points.
        const QSize points((QSizeF(m_picture.size()) / m_picture.devicePixelRatio()).toSize());
        if (ground == DragBadge::Ground::floating) {
            QSurfaceFormat format = this->format();
            // Qt uses the format when it creates the native window, so the alpha channel must be
            // requested here, before the first show.
            format.setAlphaBufferSize(8);
            setFormat(format);
        } else {
            // The card's rounded shape: the corners of the opaque picture are not part of the window.
            QPainterPath card;
            card.addRoundedRect(QRectF(QPointF(0, 0), points), DragBadge::kCardRadius, DragBadge::kCardRadius);
            setMask(QRegion(card.toFillPolygon().toPolygon()));
        }
        resize(points);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Source mode replaces pixels instead of blending them, so the fill really clears the
        // window and the picture's own transparency arrives unchanged.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        p.drawImage(QPointF(0, 0), m_picture);
    }

private:
    QImage m_picture;
};

namespace {

DragBadge::Colours themeColours()
{
    const Theme& theme = Theme::shared();
    DragBadge::Colours colours;
    colours.floating = theme.floating();
    colours.text = theme.textPrimary();
    colours.edge = theme.firmEdgeStrong();
    // Removes the default stops so that the theme's are not added behind them; if the theme has
    // none, the defaults are put back below.
    colours.accent.clear();
    for (const QVariant& stop : theme.accentFill())
        colours.accent.append(stop.value<QColor>());
    if (colours.accent.isEmpty())
        colours.accent = DragBadge::Colours{}.accent;
    colours.onAccent = theme.onAccent();
    return colours;
}

} // namespace

DragBadgePresenter::DragBadgePresenter(QObject* parent) : QObject(parent)
{
    m_follow.setInterval(followIntervalMs);
    // Qt's default coarse timer may be off by some 5%, which would make the badge follow unevenly.
    m_follow.setTimerType(Qt::PreciseTimer);
    connect(&m_follow, &QTimer::timeout, this, [this] {
        // place() uses the window without a test, so the test is made here.
        if (m_window)
            place();
    });
}

DragBadgePresenter::~DragBadgePresenter() = default;

DragBadgePresenter& DragBadgePresenter::shared()
{
    static DragBadgePresenter* instance = new DragBadgePresenter;
    return *instance;
}

void DragBadgePresenter::setDesktop(Desktop desktop) { m_desktop = std::move(desktop); }

bool DragBadgePresenter::placesWindows() const
{
    return m_desktop.placesWindows ? m_desktop.placesWindows() : DesktopWindows::placesWindows();
}

bool DragBadgePresenter::composites() const
{
    return m_desktop.composites ? m_desktop.composites() : DesktopWindows::composites();
}

QPoint DragBadgePresenter::pointer() const { return m_desktop.pointer ? m_desktop.pointer() : QCursor::pos(); }

QWindow* DragBadgePresenter::window() const { return m_window.get(); }

void DragBadgePresenter::show(const QStringList& paths, const std::optional<QString>& grabbed)
{
    // Comes before every early return, so a drag that gets no badge does not keep the previous one
    // on screen.
    hide();
    if (!placesWindows())
        return;
    // The grabbed file is pictured if there is one, else the first path; value(0) gives an empty
    // string for an empty list.
    const QString pictured = grabbed && !grabbed->isEmpty() ? *grabbed : paths.value(0);
    if (pictured.isEmpty())
        return;
    const std::optional<FileItem> item = FileItem::make(pictured);
    if (!item)
        return;
    ThumbSource& thumbs = ThumbSource::shared();
    std::optional<Artwork> artwork = thumbs.peek(ThumbKey::make(*item, DragBadge::kSide));
    // An icon stands in when peek() has no picture for this file and size.
    if (!artwork)
        artwork = thumbs.icon(item->path, DragBadge::kSide, item->isPackage);
    // Never below 1: a grabbed file with an empty path list still counts as one.
    const int count = paths.size() < 2 ? 1 : int(paths.size());
    const QPoint at = pointer();
    // The screen under the pointer sets the sharpness of the picture. A pointer outside every
    // screen falls back to the primary one, and without any screen the scale is 1.
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;

    m_ground = composites() ? DragBadge::Ground::floating : DragBadge::Ground::opaque;
    m_picture = DragBadge::draw(item->name, *artwork, count, themeColours(), scale, m_ground);
    m_window = std::make_unique<DragBadgeWindow>(m_picture, m_ground);
    // Placed before it is shown, so the badge does not appear elsewhere and then jump.
    place();
    // A new tooltip-type window is mapped above every other one: no raise needed.
    m_window->show();
    m_follow.start();
}

// Can be called with nothing shown: stopping an idle timer and resetting an empty pointer do
// nothing.
void DragBadgePresenter::hide()
{
    m_follow.stop();
    m_window.reset();
    m_picture = QImage();
}

void DragBadgePresenter::place()
{
    const QPoint at = origin(pointer(), m_ground);
    // Counts every call, including those where the pointer rested and the window stays put.
    ++m_placements;
    // Spares the window system a move request on each tick while the pointer rests.
    if (m_window->position() != at)
        m_window->setPosition(at);
}

} // namespace qm

#include "moc_DragBadgePresenter.cpp"
