#include "DragStarter.h"

#include "Core/Browser/DragSession.h"
#include "Views/DragBadgeWindow/DragBadgePresenter.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace qm {

namespace {
DragStarter::Runner& runnerSlot()
{
    static DragStarter::Runner runner;
    return runner;
}
} // namespace

void DragStarter::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

QVariantList DragStarter::accentColors() const
{
    QVariantList list;
    for (const QColor& colour : m_accent)
        list.append(colour);
    return list;
}

void DragStarter::setAccentColors(const QVariantList& colours)
{
    m_accent.clear();
    for (const QVariant& colour : colours)
        m_accent.append(colour.value<QColor>());
}

DragBadge::Colours DragStarter::colours() const
{
    return {m_floating, m_text, m_edge, m_accent, m_onAccent};
}

QImage DragStarter::badge(const QStringList& paths, const QString& grabbed, qreal scale) const
{
    const QString pictured = !grabbed.isEmpty() ? grabbed : paths.value(0);
    if (pictured.isEmpty())
        return {};
    const std::optional<FileItem> item = FileItem::make(pictured);
    if (!item)
        return {};
    ThumbSource& source = ThumbSource::shared();
    std::optional<Artwork> artwork = source.peek(ThumbKey::make(*item, DragBadge::kSide));
    if (!artwork)
        artwork = source.icon(item->path, DragBadge::kSide, item->isPackage);
    const int count = paths.size() < 2 ? 1 : int(paths.size());
    return DragBadge::draw(item->name, *artwork, count, colours(), scale);
}

int DragStarter::start(QQuickItem* source, const QStringList& paths, const QString& grabbed)
{
    if (!source || paths.isEmpty())
        return 0;
    // File URLs and the desktop's copied-files form, so other file managers take the drop; the
    // session knows the drag until the buttons are released (its watch settles it after exec).
    DragSession::shared().begin(paths, std::nullopt, grabbed.isEmpty() ? std::nullopt : std::optional<QString>(grabbed));
    auto* drag = new QDrag(source);
    drag->setMimeData(DragSession::mimeData(paths));
    if (DragBadgePresenter::shared().isShown()) {
        // The badge floats in its own window (the session's showBadge): the drag's picture is a
        // clear dot, so the platform draws nothing of its own (no picture at all would be its default).
        QPixmap dot(1, 1);
        dot.fill(Qt::transparent);
        drag->setPixmap(dot);
        drag->setHotSpot(QPoint(0, 0));
    } else {
        const qreal scale = source->window() ? source->window()->effectiveDevicePixelRatio() : 1.0;
        const QImage picture = badge(paths, grabbed, scale);
        if (!picture.isNull()) {
            drag->setPixmap(QPixmap::fromImage(picture));
            drag->setHotSpot(DragBadge::hotSpot());
        }
    }
    Q_EMIT started();
    if (const Runner& runner = runnerSlot())
        return int(runner(*drag));
    return int(drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction));
}

} // namespace qm

#include "moc_DragStarter.cpp"
