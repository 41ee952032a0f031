/*
 * Decides on the GUI thread whether a drawing's inputs have changed and has it repainted only
 * then. Style, size, scene and pixel-ratio changes go to refresh(), which merely requests a
 * polish; updatePolish() then builds a fresh identity, compares it with the stored one and calls
 * update() if they differ. The scene graph answers through updatePaintNode() and paint(), which
 * hands over to the subclass's draw(). Hiding and showing call update() directly, because the
 * identity stays the same.
 */
#include "ElementCanvas.h"

#include "Core/Appearance/ContrastPreference.h"
#include "Core/Settings/AppSettings.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QThread>

#include <cmath>

namespace qm {

namespace {

QHash<QString, QByteArray>& elementCanvasTags()
{
    static QHash<QString, QByteArray> tags;
    return tags;
}

} // namespace

ElementCanvas::ElementCanvas(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    setFlag(ItemHasContents);
    m_style = ElementStyle::current();
    const auto restyle = [this] {
        m_style = ElementStyle::current();
        refresh();
    };
    AppSettings& settings = AppSettings::shared();
    connect(&settings, &AppSettings::accentChanged, this, restyle);
    connect(&settings, &AppSettings::colorIntensityChanged, this, restyle);
    connect(&settings, &AppSettings::animationsEnabledChanged, this, restyle);
    ContrastPreference& contrast = ContrastPreference::shared();
    connect(&contrast, &ContrastPreference::reduceMotionChanged, this, restyle);
    connect(&contrast, &ContrastPreference::reduceTransparencyChanged, this, restyle);
}

// The first claim stores the owner's class name. Later claims compare the text, so many instances
// of one class can share a tag.
bool ElementCanvas::claimTag(const QString& tag, const char* owner)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    auto& tags = elementCanvasTags();
    const auto it = tags.constFind(tag);
    if (it == tags.constEnd()) {
        tags.insert(tag, QByteArray(owner));
        return true;
    }
    return *it == owner;
}

void ElementCanvas::refresh()
{
    polish();
}

void ElementCanvas::geometryChange(const QRectF& next, const QRectF& old)
{
    PaintedImageItem::geometryChange(next, old);
    if (next.size() != old.size())
        refresh();
}

void ElementCanvas::itemChange(ItemChange change, const ItemChangeData& data)
{
    PaintedImageItem::itemChange(change, data);
    // The pixel ratio comes from the window, and updatePolish() takes 1.0 while there is none, so
    // a new scene needs a new check.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        refresh();
    // Hidden: the next sync gives the picture up; shown: it draws it again.
    if (change == ItemVisibleHasChanged)
        update();
}

QSGNode* ElementCanvas::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data)
{
    QSGNode* node = nullptr;
    // No identity exists before the first polish. When null is returned, Qt leaves the old node to
    // this function, hence the delete below.
    if (isVisible() && m_identity && !m_identity->pixels.isEmpty())
        node = PaintedImageItem::updatePaintNode(oldNode, data);
    else
        delete oldNode;
    m_holdsPicture.store(node != nullptr && node->firstChild() != nullptr, std::memory_order_release);
    return node;
}

void ElementCanvas::updatePolish()
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QList<double> numbers = values();
    // NaN never equals itself, so a single one would make each identity look new and repaint on
    // every polish.
    for (double& v : numbers)
        if (!std::isfinite(v))
            v = 0;
    // Rounded up so a fractional edge keeps its pixel: a width of 100.5 at ratio 1.5 is 150.75,
    // giving 151.
    const QSize pixels(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    Identity identity{tag(), numbers, m_style, extra(), pixels, dpr};
    if (m_identity && *m_identity == identity)
        return;
    const bool claimed = claimTag(identity.tag, metaObject()->className());
    Q_ASSERT_X(claimed, "ElementCanvas", "canvas tag used by two drawings");
    Q_UNUSED(claimed);
    m_identity = identity;
    ++m_redraws;
    Q_EMIT redrawn();
    update();
}

void ElementCanvas::paint(QPainter* painter)
{
    if (!m_identity || m_identity->pixels.isEmpty())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    draw(*painter, size());
}

} // namespace qm

#include "moc_ElementCanvas.cpp"
