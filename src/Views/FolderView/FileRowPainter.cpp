/*
 * Paints a list row's texts as one picture and publishes where the name line and the badge fall.
 * Setters and model signals run place(), which works out those positions and announces a move, and
 * then ask for a repaint; paint() reads the roles afresh and draws from the stored name position.
 * Both reckon the line heights and the badge's spot by the same formulas, so a change to one must
 * be made in the other, or the rename field and the tooltip drift from the picture.
 */
#include "FileRowPainter.h"

#include "Theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace qm {

namespace {

using Role = FolderListModel::Role;

constexpr double badgeSide = 13;
constexpr double badgeGap = 6;    // between the name and the badge
constexpr double chipGap = 5;     // between the subtitle and the codec chip

QFont fontOf(double pixelSize, int weight = QFont::Normal)
{
    QFont font;
    // Rounded to whole pixels, halves upwards, so the default cell size of 11.5 gives a 12 pixel
    // font. The floor of 1 is there because Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

double lineHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    // Leading is left out, so centring by this height centres the glyphs' own extent.
    return m.ascent() + m.descent();
}

double advance(const QFont& font, const QString& text)
{
    // Rounded up like ShapedLine::width(), so that place() reserves room for the name in the same
    // whole units as paint().
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

// A line of text shaped once: its width and its drawing come from the same shaping. (Measured with
// the font's metrics and then drawn, every text was shaped twice, a column's three times, and that
// shaping was most of a row's picture.)
class ShapedLine {
public:
    ShapedLine(const QString& text, const QFont& font)
        : m_layout(text, font)
    {
        // An empty text leaves the line invalid: width() then gives 0 and draw() does nothing, so
        // callers need no test of their own.
        if (text.isEmpty())
            return;
        // Left to right from its left edge whatever its script, as a painter draws a text at a point.
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);   // else the shaping is let go once the line is laid
        m_layout.beginLayout();
        m_line = m_layout.createLine();
        m_layout.endLayout();
    }
    // The advance in whole points (rounded up), as the slots are reckoned.
    double width() const { return m_line.isValid() ? std::ceil(m_line.naturalTextWidth()) : 0; }
    // At `top`, `x` its left edge, elided to `width` when it is wider.
    void draw(QPainter& p, const QColor& colour, double x, double top, double width,
              Qt::TextElideMode elide = Qt::ElideRight) const
    {
        if (!m_line.isValid() || width <= 0)
            return;
        p.setPen(colour);
        // The unrounded width is compared, so a caller that passes width() back, or a little more,
        // is not elided by a rounding difference.
        if (m_line.naturalTextWidth() > width) {   // rare: shaped again, elided
            const QFontMetricsF m(m_layout.font());
            p.setFont(m_layout.font());
            // drawText() takes the baseline where QTextLayout::draw() takes the top edge; adding
            // the ascent puts both kinds of line at the same height.
            p.drawText(QPointF(x, top + m.ascent()), m.elidedText(m_layout.text(), elide, width));
            return;
        }
        m_layout.draw(&p, QPointF(x, top));
    }

private:
    QTextLayout m_layout;
    QTextLine m_line;
};

struct RowTexts {
    QString title, displayIndex, subtitle, codec, typeLabel, size, added, modified, bpm, duration, gitLetter;
    int kindColor = -1, gitColor = -1, bpmTone = 2;
    bool bpmEstimated = false;
};

// Reads everything paint() needs in one go. A role the model gives no value for becomes an empty
// text, 0 or false, and the empty texts are what make paint() leave a chip, badge or cell out.
RowTexts textsOf(const FolderListModel& rows, int row)
{
    const QModelIndex at = rows.index(row);
    const auto text = [&](Role role) { return rows.data(at, role).toString(); };
    RowTexts t;
    t.title = text(Role::TitleRole);
    t.displayIndex = text(Role::DisplayIndexRole);
    t.subtitle = text(Role::SubtitleRole);
    t.codec = text(Role::CodecRole);
    t.typeLabel = text(Role::TypeLabelRole);
    t.size = text(Role::SizeTextRole);
    t.added = text(Role::AddedTextRole);
    t.modified = text(Role::ModifiedTextRole);
    t.bpm = text(Role::BpmTextRole);
    t.duration = text(Role::DurationTextRole);
    t.gitLetter = text(Role::GitLetterRole);
    t.kindColor = rows.data(at, Role::KindColorRole).toInt();
    t.gitColor = rows.data(at, Role::GitColorRole).toInt();
    t.bpmTone = rows.data(at, Role::BpmToneRole).toInt();
    t.bpmEstimated = rows.data(at, Role::BpmEstimatedRole).toBool();
    return t;
}

} // namespace

FileRowPainter::FileRowPainter(QQuickItem* parent)
    : PaintedImageItem(parent)
{
    Theme& theme = Theme::shared();
    // Accent and contrast change colours but no positions, so a repaint is enough and place() is
    // not run. qOverload picks the update() that takes no arguments.
    connect(&theme, &Theme::accentChanged, this, qOverload<>(&FileRowPainter::update));
    connect(&theme, &Theme::contrastChanged, this, qOverload<>(&FileRowPainter::update));
}

// The common path of the plain setters. An equal value stops at once, which keeps a QML binding
// from causing repaints or signals for nothing. The field is stored before place() reads it, and
// the signal comes last, so a handler that reads nameX or badgeRect finds them already brought up
// to date.
template <typename T> void FileRowPainter::assign(T& field, const T& value, void (FileRowPainter::*changed)())
{
    if (field == value)
        return;
    field = value;
    place();
    update();
    Q_EMIT(this->*changed)();
}

void FileRowPainter::setRows(FolderListModel* rows)
{
    if (m_rows == rows)
        return;
    // The old model may live on after the swap; if its connections stayed, its changes would still
    // run rowsTouched() against a row number that now belongs to the new model.
    for (const QMetaObject::Connection& c : std::as_const(m_rowConnections))
        disconnect(c);
    m_rowConnections.clear();
    m_rows = rows;
    if (rows) {
        m_rowConnections << connect(rows, &QAbstractItemModel::dataChanged, this,
                                    [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                                        rowsTouched(first.row(), last.row(), roles);
                                    });
        // A reset or a new layout can put another item at the same row number, so the range covers
        // every possible row and the empty role list stands for all roles.
        const auto all = [this] { rowsTouched(0, std::numeric_limits<int>::max(), {}); };
        m_rowConnections << connect(rows, &QAbstractItemModel::modelReset, this, all);
        m_rowConnections << connect(rows, &QAbstractItemModel::layoutChanged, this, all);
    }
    place();
    update();
    Q_EMIT rowsChanged();
}

void FileRowPainter::rowsTouched(int first, int last, const QList<int>& roles)
{
    // An unset row of -1 falls out here too, as the ranges start at 0 or higher.
    if (m_row < first || m_row > last)
        return;
    // The selection and the focus show in the band behind the picture, not in it.
    const bool shown = roles.isEmpty() || std::any_of(roles.cbegin(), roles.cend(), [](int role) {
                           return role != Role::SelectedRole && role != Role::FocusedRole;
                       });
    if (!shown)
        return;
    // New data can move things as well as change them: a longer title pushes the badge, and a
    // codec that appears can make the second line taller.
    place();
    update();
}

void FileRowPainter::setRow(int row) { assign(m_row, row, &FileRowPainter::rowChanged); }

void FileRowPainter::setColumns(RowColumns* columns)
{
    if (m_columns == columns)
        return;
    // Harmless on the first call, when the handle is still empty.
    disconnect(m_columnsConnection);
    m_columns = columns;
    if (columns)
        m_columnsConnection = connect(columns, &RowColumns::framesChanged, this, [this] {
            place();
            update();
        });
    place();
    update();
    Q_EMIT columnsChanged();
}

void FileRowPainter::setMetrics(const QVariantMap& metrics)
{
    if (m_metrics == metrics)
        return;
    m_metrics = metrics;
    // A key missing from the map takes the default from Metrics, not the value set before, so each
    // map is complete in itself.
    const auto value = [&](const char* key, double fallback) {
        return metrics.value(QString::fromLatin1(key), fallback).toDouble();
    };
    const Metrics d;
    // Filled by position, so the order here must follow the declaration order of the fields in
    // Metrics.
    m_m = {value("thumbSide", d.thumbSide), value("thumbGap", d.thumbGap),   value("lineGap", d.lineGap),
           value("nameSize", d.nameSize),   value("subtitleSize", d.subtitleSize), value("cellSize", d.cellSize)};
    place();
    update();
    Q_EMIT metricsChanged();
}

void FileRowPainter::setNumberShown(bool shown) { assign(m_numberShown, shown, &FileRowPainter::stateChanged); }
void FileRowPainter::setCurrent(bool current) { assign(m_current, current, &FileRowPainter::stateChanged); }
void FileRowPainter::setRenaming(bool renaming) { assign(m_renaming, renaming, &FileRowPainter::stateChanged); }
void FileRowPainter::setEditorHeight(double height) { assign(m_editorHeight, height, &FileRowPainter::stateChanged); }

void FileRowPainter::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    PaintedImageItem::geometryChange(newGeometry, oldGeometry);
    // The positions are in the item's own coordinates, so moving the item without resizing it
    // changes none of them.
    if (newGeometry.size() != oldGeometry.size())
        place();
}

void FileRowPainter::place()
{
    // The name column: the thumbnail, a gap, then two lines (the name with its badge, the subtitle
    // with its chip) centred together in the row's height.
    double nameX = 0, nameWidth = 0, lineY = 0;
    QRectF badge;
    // With no model, no columns or a row out of range, the zeros and the empty badge above are
    // what gets published, so nothing of an earlier row lingers.
    if (m_columns && m_rows && m_row >= 0 && m_row < m_rows->rowCount()) {
        const SlotFrameValue slot = m_columns->name();
        nameX = slot.x + m_m.thumbSide + m_m.thumbGap;
        nameWidth = slot.width - m_m.thumbSide - m_m.thumbGap;
        const QModelIndex at = m_rows->index(m_row);
        const bool hasBadge = !m_rows->data(at, Role::GitLetterRole).toString().isEmpty();
        const bool hasCodec = !m_rows->data(at, Role::CodecRole).toString().isEmpty();
        const QFont name = fontOf(m_m.nameSize, QFont::Medium);
        // While renaming, the editor's height takes the place of the text's, so the subtitle makes
        // room for the field and the pair stays centred.
        const double nameLine = m_renaming ? m_editorHeight : std::max(lineHeight(name), hasBadge ? badgeSide : 0.0);
        const double subtitleLine = std::max(lineHeight(fontOf(m_m.subtitleSize)),
                                             hasCodec ? lineHeight(fontOf(Theme::shared().fontFootnote(), QFont::Medium)) + 5 : 0.0);
        // For a height of 44 with lines of 16 and 14 and a gap of 1, the block is 31 high and
        // starts at 6.5.
        lineY = (height() - (nameLine + m_m.lineGap + subtitleLine)) / 2;
        if (hasBadge && !m_renaming) {
            // Room for the badge is set aside before the name is measured. With a name width of
            // 200, 181 is left for text; a name of 250 is cut to 181 and the badge starts 187 in,
            // ending exactly at 200.
            const double room = nameWidth - badgeSide - badgeGap;
            const double textWidth = std::min(advance(name, m_rows->data(at, Role::TitleRole).toString()), room);
            // In a very narrow column the room turns negative; the clamp keeps the badge from
            // sliding left of the name's start.
            badge = QRectF(nameX + std::max(0.0, textWidth) + badgeGap, lineY + (nameLine - badgeSide) / 2, badgeSide, badgeSide);
        }
    }
    // The four values share one signal, so it is sent when at least one of them moved and bindings
    // stay quiet otherwise.
    if (nameX == m_nameX && nameWidth == m_nameWidth && lineY == m_nameLineY && badge == m_badgeRect)
        return;
    m_nameX = nameX;
    m_nameWidth = nameWidth;
    m_nameLineY = lineY;
    m_badgeRect = badge;
    Q_EMIT placesChanged();
}

void FileRowPainter::paint(QPainter* painter)
{
    // Checked again at paint time, since the model may have shrunk or gone since the last place();
    // the QPointers read as null once their objects are deleted.
    if (!m_rows || !m_columns || m_row < 0 || m_row >= m_rows->rowCount())
        return;
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const Theme& theme = Theme::shared();
    const RowTexts t = textsOf(*m_rows, m_row);
    const double h = height();
    const QColor tertiary = theme.increasedContrast() ? theme.mixTowardsPrimary(theme.textTertiary(), 0.5) : theme.textTertiary();
    const int step = theme.colorStep();

    // A line of text centred in the row's height.
    const auto centred = [&](const QFont& font) { return (h - lineHeight(font)) / 2; };

    // The leading slot: the row's number.
    if (m_numberShown) {
        const SlotFrameValue slot = m_columns->leading();
        const QFont font = fontOf(m_m.cellSize);
        const ShapedLine number(t.displayIndex, font);
        const double w = number.width();
        // The extra unit of width is slack, so that a text measured a moment ago is not elided by
        // rounding.
        number.draw(p, m_current ? theme.accentInk() : tertiary, slot.x + (slot.width - w) / 2, centred(font), w + 1);
    }

    // The name column's two lines.
    const QFont nameFont = fontOf(m_m.nameSize, QFont::Medium);
    const QFont subtitleFont = fontOf(m_m.subtitleSize);
    const QFont chipFont = fontOf(theme.fontFootnote(), QFont::Medium);
    const bool hasBadge = !t.gitLetter.isEmpty();
    const bool hasCodec = !t.codec.isEmpty();
    const double nameLine = m_renaming ? m_editorHeight : std::max(lineHeight(nameFont), hasBadge ? badgeSide : 0.0);
    const double chipHeight = lineHeight(chipFont) + 5;
    const double subtitleLine = std::max(lineHeight(subtitleFont), hasCodec ? chipHeight : 0.0);
    const double top = (h - (nameLine + m_m.lineGap + subtitleLine)) / 2;
    if (!m_renaming) {
        // Left edge and width come from the last place(), so whatever alters them has to run
        // place() before the repaint.
        const double room = m_nameWidth - (hasBadge ? badgeSide + badgeGap : 0);
        const ShapedLine name(t.title, nameFont);
        const double width = std::min(name.width(), room);
        // Cut in the middle, which keeps both the start of a long file name and its extension
        // readable.
        name.draw(p, theme.textPrimary(), m_nameX, top + (nameLine - lineHeight(nameFont)) / 2, width, Qt::ElideMiddle);
        if (hasBadge) {
            const QRectF badge(m_nameX + std::max(0.0, width) + badgeGap, top + (nameLine - badgeSide) / 2, badgeSide, badgeSide);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.categorySoft(t.gitColor, step));
            p.drawRoundedRect(badge, 3, 3);
            const QFont font = fontOf(theme.fontCaption(), QFont::Bold);
            const ShapedLine letter(t.gitLetter, font);
            const double w = letter.width();
            letter.draw(p, theme.categoryColor(t.gitColor, step), badge.x() + (badgeSide - w) / 2,
                        badge.y() + (badgeSide - lineHeight(font)) / 2, w + 1);
        }
    }
    {
        const double subtitleTop = top + nameLine + m_m.lineGap;
        const ShapedLine codec(t.codec, chipFont);
        const ShapedLine subtitle(t.subtitle, subtitleFont);
        // The 12 is the chip's padding, 6 on each side; the text is drawn 6 in from the chip's
        // edge.
        const double codecWidth = hasCodec ? codec.width() + 12 : 0;
        // The chip keeps its full width and the subtitle gives way. With a name width of 200 and a
        // codec text of 30, the chip takes 42 and the gap 5, leaving 153 for the subtitle.
        const double width = std::min(subtitle.width(), m_nameWidth - (hasCodec ? codecWidth + chipGap : 0));
        subtitle.draw(p, tertiary, m_nameX, subtitleTop, width);
        if (hasCodec) {
            // Without a subtitle the chip moves to the left edge of the name column, and the gap
            // goes too.
            const QRectF chip(m_nameX + (t.subtitle.isEmpty() ? 0 : std::max(0.0, width) + chipGap), subtitleTop, codecWidth, chipHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.categorySoft(t.kindColor, step));
            p.drawRoundedRect(chip, 6, 6);
            codec.draw(p, theme.categoryColor(t.kindColor, step), chip.x() + 6, chip.y() + 2.5, codecWidth);
        }
    }

    // The columns: one line each, shrunk a little to fit, then elided.
    const auto cell = [&](const SlotFrameValue& slot, const QString& text, const QColor& colour, double size, int weight) {
        if (!slot.visible || text.isEmpty())
            return;
        QFont font = fontOf(size, weight);
        // With the default cell size of 11.5 this is 9 (9.775 cut down), so a cell that starts at
        // 12 pixels can lose three before it is elided.
        const int smallest = int(m_m.cellSize * 0.85);
        // Held in an optional because a QTextLayout can be neither copied nor assigned; emplace()
        // rebuilds the line in place for each smaller font.
        std::optional<ShapedLine> line(std::in_place, text, font);
        while (line->width() > slot.width && font.pixelSize() > smallest) {
            font.setPixelSize(font.pixelSize() - 1);
            line.emplace(text, font);
        }
        // A line still too wide at the smallest size counts as filling the slot, so a
        // right-aligned one begins at the slot's left edge and its elided text stays inside.
        const double shown = std::min(line->width(), slot.width);
        const double x = (slot.alignment & Qt::AlignRight) ? slot.x + slot.width - shown : slot.x;
        line->draw(p, colour, x, centred(font), slot.width);
    };
    cell(m_columns->kind(), t.typeLabel, theme.textSecond(), m_m.subtitleSize, QFont::Medium);
    cell(m_columns->size(), t.size, theme.textSecond(), m_m.cellSize, QFont::Normal);
    cell(m_columns->added(), t.added, tertiary, m_m.cellSize, QFont::Normal);
    cell(m_columns->modified(), t.modified, tertiary, m_m.cellSize, QFont::Normal);
    cell(m_columns->duration(), t.duration, theme.textSecond(), m_m.cellSize, QFont::Normal);

    // The tempo, right-aligned in its slot, with a tilde when it was estimated.
    const SlotFrameValue bpm = m_columns->bpm();
    // An estimated tempo with an empty text still gets its tilde.
    if (bpm.visible && (!t.bpm.isEmpty() || t.bpmEstimated)) {
        const QFont font = fontOf(theme.fontBody(), t.bpmTone == 0 ? QFont::Medium : QFont::Normal);
        const QFont tildeFont = fontOf(theme.fontCaption());
        const QString tilde = QStringLiteral("~");
        const ShapedLine tempo(t.bpm, font);
        // An empty text when the tempo is not estimated turns the later draw call into nothing.
        const ShapedLine mark(t.bpmEstimated ? tilde : QString(), tildeFont);
        const double textWidth = tempo.width();
        const double tildeWidth = mark.width();
        const double width = textWidth + (t.bpmEstimated ? 2 + tildeWidth : 0);
        // The tempo and its tilde are aligned as one block. In a slot from 300 to 350, a tempo of
        // 24 and a tilde of 7 with the gap of 2 make 33, so the tempo starts at 317 and the tilde
        // at 343.
        const double x = bpm.x + bpm.width - width;
        const QColor colour = t.bpmTone == 0 ? theme.accentInk() : t.bpmTone == 1 ? tertiary : theme.withAlpha(tertiary, 0.5);
        tempo.draw(p, colour, x, centred(font), textWidth + 1);
        mark.draw(p, tertiary, x + textWidth + 2, centred(tildeFont), tildeWidth + 1);
    }
}

} // namespace qm

#include "moc_FileRowPainter.cpp"
