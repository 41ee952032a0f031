/*
 * Turns a list's width class, row width and hidden columns into one frame per slot, kept in an
 * array indexed by RowSlot. The setters store their input and lead to recompute(), which builds
 * the full set anew and compares it with the last one before it signals. Slots that get no frame
 * stay in the array as invisible entries, which slotList() leaves out.
 */
#include "RowColumns.h"

namespace qm {

RowColumns::RowColumns(QObject* parent) : QObject(parent)
{
    recompute();
}

void RowColumns::setAvailableWidth(double width)
{
    if (width == m_availableWidth)
        return;
    m_availableWidth = width;
    const RowLayout layout = RowLayouts::forWidth(width);
    // Resizing within one width class ends here: the frames depend on the class and on the row
    // width, not on this width itself.
    if (layout == m_layout)
        return;
    m_layout = layout;
    // Handlers of this signal still read the previous frames, because recompute() runs after it.
    Q_EMIT layoutChanged();
    recompute();
}

void RowColumns::setRowWidth(double width)
{
    if (width == m_rowWidth)
        return;
    m_rowWidth = width;
    recompute();
}

void RowColumns::setHidden(const QStringList& hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    recompute();
}

void RowColumns::recompute()
{
    const QSet<QString> hidden(m_hidden.begin(), m_hidden.end());
    SlotFrameValue next[10];
    for (int i = 0; i < 10; ++i)
        next[i].name = RowSlots::name(RowSlot(i));
    for (const SlotFrame& f : RowSlots::frames(m_layout, hidden, m_rowWidth)) {
        SlotFrameValue& v = next[int(f.slot)];
        v.x = f.x;
        v.width = f.width;
        v.visible = true;
        v.alignment = int(f.alignment);
    }
    bool changed = false;
    for (int i = 0; i < 10; ++i) {
        if (!(next[i] == m_frames[i])) {
            m_frames[i] = next[i];
            changed = true;
        }
    }
    if (changed)
        Q_EMIT framesChanged();
}

QVariantList RowColumns::slotList() const
{
    QVariantList out;
    for (const SlotFrameValue& v : m_frames)
        if (v.visible)
            out.append(QVariant::fromValue(v));
    return out;
}

QVariantList RowColumns::columns() const
{
    QVariantList out;
    for (ListColumn column : ListColumns::allCases())
        out.append(QVariantMap{{QStringLiteral("raw"), ListColumns::rawValue(column)},
                               {QStringLiteral("title"), ListColumns::title(column)}});
    return out;
}

QString RowColumns::columnTitle(const QString& raw) const
{
    const auto column = ListColumns::fromRawValue(raw);
    return column ? ListColumns::title(*column) : QString();
}

} // namespace qm

#include "moc_RowColumns.cpp"
