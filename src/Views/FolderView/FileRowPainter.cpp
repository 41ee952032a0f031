#include "FileRowPainter.h"

#include "Theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

using Role = FolderListModel::Role;

constexpr double badgeSide = 13;
constexpr double badgeGap = 6;    // between the name and the badge
constexpr double chipGap = 5;     // between the subtitle and the codec chip

QFont fontOf(double pixelSize, int weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(QFont::Weight(weight));
    return font;
}

double lineHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    return m.ascent() + m.descent();
}

double advance(const QFont& font, const QString& text)
{
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

// A line of text at `top`, `x` its left edge, elided to `width` when it is wider.
void drawLine(QPainter& p, const QFont& font, const QColor& colour, const QString& text, double x, double top,
              double width, Qt::TextElideMode elide = Qt::ElideRight)
{
    if (text.isEmpty() || width <= 0)
        return;
    const QFontMetricsF m(font);
    const QString shown = m.horizontalAdvance(text) > width ? m.elidedText(text, elide, width) : text;
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPointF(x, top + m.ascent()), shown);
}

struct RowTexts {
    QString title, displayIndex, subtitle, codec, typeLabel, size, added, modified, bpm, duration, gitLetter;
    int kindColor = -1, gitColor = -1, bpmTone = 2;
    bool bpmEstimated = false;
};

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
    connect(&theme, &Theme::accentChanged, this, qOverload<>(&FileRowPainter::update));
    connect(&theme, &Theme::contrastChanged, this, qOverload<>(&FileRowPainter::update));
}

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
    for (const QMetaObject::Connection& c : std::as_const(m_rowConnections))
        disconnect(c);
    m_rowConnections.clear();
    m_rows = rows;
    if (rows) {
        m_rowConnections << connect(rows, &QAbstractItemModel::dataChanged, this,
                                    [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                                        rowsTouched(first.row(), last.row(), roles);
                                    });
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
    if (m_row < first || m_row > last)
        return;
    // The selection and the focus show in the band behind the picture, not in it.
    const bool shown = roles.isEmpty() || std::any_of(roles.cbegin(), roles.cend(), [](int role) {
                           return role != Role::SelectedRole && role != Role::FocusedRole;
                       });
    if (!shown)
        return;
    place();
    update();
}

void FileRowPainter::setRow(int row) { assign(m_row, row, &FileRowPainter::rowChanged); }

void FileRowPainter::setColumns(RowColumns* columns)
{
    if (m_columns == columns)
        return;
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
    const auto value = [&](const char* key, double fallback) {
        return metrics.value(QString::fromLatin1(key), fallback).toDouble();
    };
    const Metrics d;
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
    if (newGeometry.size() != oldGeometry.size())
        place();
}

void FileRowPainter::place()
{
    // The name column: the thumbnail, a gap, then two lines (the name with its badge, the subtitle
    // with its chip) centred together in the row's height.
    double nameX = 0, nameWidth = 0, lineY = 0;
    QRectF badge;
    if (m_columns && m_rows && m_row >= 0 && m_row < m_rows->rowCount()) {
        const SlotFrameValue slot = m_columns->name();
        nameX = slot.x + m_m.thumbSide + m_m.thumbGap;
        nameWidth = slot.width - m_m.thumbSide - m_m.thumbGap;
        const QModelIndex at = m_rows->index(m_row);
        const bool hasBadge = !m_rows->data(at, Role::GitLetterRole).toString().isEmpty();
        const bool hasCodec = !m_rows->data(at, Role::CodecRole).toString().isEmpty();
        const QFont name = fontOf(m_m.nameSize, QFont::Medium);
        const double nameLine = m_renaming ? m_editorHeight : std::max(lineHeight(name), hasBadge ? badgeSide : 0.0);
        const double subtitleLine = std::max(lineHeight(fontOf(m_m.subtitleSize)),
                                             hasCodec ? lineHeight(fontOf(Theme::shared().fontFootnote(), QFont::Medium)) + 5 : 0.0);
        lineY = (height() - (nameLine + m_m.lineGap + subtitleLine)) / 2;
        if (hasBadge && !m_renaming) {
            const double room = nameWidth - badgeSide - badgeGap;
            const double textWidth = std::min(advance(name, m_rows->data(at, Role::TitleRole).toString()), room);
            badge = QRectF(nameX + std::max(0.0, textWidth) + badgeGap, lineY + (nameLine - badgeSide) / 2, badgeSide, badgeSide);
        }
    }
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
        const double w = advance(font, t.displayIndex);
        drawLine(p, font, m_current ? theme.accentInk() : tertiary, t.displayIndex, slot.x + (slot.width - w) / 2,
                 centred(font), w + 1);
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
        const double room = m_nameWidth - (hasBadge ? badgeSide + badgeGap : 0);
        const double width = std::min(advance(nameFont, t.title), room);
        drawLine(p, nameFont, theme.textPrimary(), t.title, m_nameX, top + (nameLine - lineHeight(nameFont)) / 2, width,
                 Qt::ElideMiddle);
        if (hasBadge) {
            const QRectF badge(m_nameX + std::max(0.0, width) + badgeGap, top + (nameLine - badgeSide) / 2, badgeSide, badgeSide);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.categorySoft(t.gitColor, step));
            p.drawRoundedRect(badge, 3, 3);
            const QFont font = fontOf(theme.fontCaption(), QFont::Bold);
            const double w = advance(font, t.gitLetter);
            drawLine(p, font, theme.categoryColor(t.gitColor, step), t.gitLetter, badge.x() + (badgeSide - w) / 2,
                     badge.y() + (badgeSide - lineHeight(font)) / 2, w + 1);
        }
    }
    {
        const double subtitleTop = top + nameLine + m_m.lineGap;
        const double codecWidth = hasCodec ? advance(chipFont, t.codec) + 12 : 0;
        const double width = std::min(advance(subtitleFont, t.subtitle), m_nameWidth - (hasCodec ? codecWidth + chipGap : 0));
        drawLine(p, subtitleFont, tertiary, t.subtitle, m_nameX, subtitleTop, width);
        if (hasCodec) {
            const QRectF chip(m_nameX + (t.subtitle.isEmpty() ? 0 : std::max(0.0, width) + chipGap), subtitleTop, codecWidth, chipHeight);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.categorySoft(t.kindColor, step));
            p.drawRoundedRect(chip, 6, 6);
            drawLine(p, chipFont, theme.categoryColor(t.kindColor, step), t.codec, chip.x() + 6, chip.y() + 2.5, codecWidth);
        }
    }

    // The columns: one line each, shrunk a little to fit, then elided.
    const auto cell = [&](const SlotFrameValue& slot, const QString& text, const QColor& colour, double size, int weight) {
        if (!slot.visible || text.isEmpty())
            return;
        QFont font = fontOf(size, weight);
        const int smallest = int(m_m.cellSize * 0.85);
        double w = advance(font, text);
        while (w > slot.width && font.pixelSize() > smallest) {
            font.setPixelSize(font.pixelSize() - 1);
            w = advance(font, text);
        }
        const double shown = std::min(w, slot.width);
        const double x = (slot.alignment & Qt::AlignRight) ? slot.x + slot.width - shown : slot.x;
        drawLine(p, font, colour, text, x, centred(font), slot.width);
    };
    cell(m_columns->kind(), t.typeLabel, theme.textSecond(), m_m.subtitleSize, QFont::Medium);
    cell(m_columns->size(), t.size, theme.textSecond(), m_m.cellSize, QFont::Normal);
    cell(m_columns->added(), t.added, tertiary, m_m.cellSize, QFont::Normal);
    cell(m_columns->modified(), t.modified, tertiary, m_m.cellSize, QFont::Normal);
    cell(m_columns->duration(), t.duration, theme.textSecond(), m_m.cellSize, QFont::Normal);

    // The tempo, right-aligned in its slot, with a tilde when it was estimated.
    const SlotFrameValue bpm = m_columns->bpm();
    if (bpm.visible && (!t.bpm.isEmpty() || t.bpmEstimated)) {
        const QFont font = fontOf(theme.fontBody(), t.bpmTone == 0 ? QFont::Medium : QFont::Normal);
        const QFont tildeFont = fontOf(theme.fontCaption());
        const QString tilde = QStringLiteral("~");
        const double textWidth = advance(font, t.bpm);
        const double tildeWidth = t.bpmEstimated ? advance(tildeFont, tilde) : 0;
        const double width = textWidth + (t.bpmEstimated ? 2 + tildeWidth : 0);
        const double x = bpm.x + bpm.width - width;
        const QColor colour = t.bpmTone == 0 ? theme.accentInk() : t.bpmTone == 1 ? tertiary : theme.withAlpha(tertiary, 0.5);
        drawLine(p, font, colour, t.bpm, x, centred(font), textWidth + 1);
        if (t.bpmEstimated)
            drawLine(p, tildeFont, tertiary, tilde, x + textWidth + 2, centred(tildeFont), tildeWidth + 1);
    }
}

} // namespace qm
