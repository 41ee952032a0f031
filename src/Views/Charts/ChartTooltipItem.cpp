/*
 * Turns a tooltip's content between its QML map form and the typed form the painting code takes,
 * and draws it as a card. A new map passes through setContent, which keeps both forms, sizes the
 * item from the typed one and asks for a repaint; paint then draws from that typed copy alone.
 */
#include "ChartTooltipItem.h"

#include "ChartPainting.h"

#include <QPainter>

namespace qm {

ChartTooltipItem::ChartTooltipItem(QQuickItem* parent) : PaintedImageItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
}

QVariantMap ChartTooltipItem::toMap(const ChartTooltipContent& c)
{
    // The optional fields get a key only when they are set, so fromMap can tell an absent detail
    // from one that is set but empty.
    QVariantMap m{{"title", c.title}, {"value", c.value}};
    if (c.detail)
        m.insert("detail", *c.detail);
    if (c.deltaText)
        m.insert("delta", *c.deltaText);
    if (c.deltaTint)
        m.insert("deltaTint", *c.deltaTint);
    QVariantList rows;
    for (const ChartTooltipRow& r : c.rows)
        rows.append(QVariantMap{{"label", r.label}, {"value", r.value}});
    m.insert("rows", rows);
    return m;
}

ChartTooltipContent ChartTooltipItem::fromMap(const QVariantMap& m)
{
    ChartTooltipContent c;
    c.title = m.value("title").toString();
    c.value = m.value("value").toString();
    if (m.contains("detail"))
        c.detail = m.value("detail").toString();
    if (m.contains("delta"))
        c.deltaText = m.value("delta").toString();
    if (m.contains("deltaTint"))
        c.deltaTint = m.value("deltaTint").value<QColor>();
    for (const QVariant& r : m.value("rows").toList()) {
        const QVariantMap row = r.toMap();
        // A map row carries label and value alone, so the third field comes back unset.
        c.rows.append({row.value("label").toString(), row.value("value").toString(), std::nullopt});
    }
    return c;
}

void ChartTooltipItem::setContent(const QVariantMap& content)
{
    // An equal map ends here, without a new measurement, signal or repaint.
    if (content == m_map)
        return;
    m_map = content;
    m_content = fromMap(content);
    const QSizeF s = m_content.title.isEmpty() && m_content.value.isEmpty() ? QSizeF() : ChartPainting::tooltipSize(m_content);
    setImplicitSize(s.width(), s.height());
    Q_EMIT contentChanged();
    update();
}

void ChartTooltipItem::paint(QPainter* painter)
{
    if (m_content.title.isEmpty() && m_content.value.isEmpty())
        return;
    ChartPainting::drawTooltip(*painter, {0, 0}, m_content);
}

} // namespace qm

#include "moc_ChartTooltipItem.cpp"
