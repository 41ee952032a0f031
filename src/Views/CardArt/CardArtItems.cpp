/*
 * Turns the properties of the QML card items into cache keys and paint calls. values() and extra()
 * report the members a drawing depends on, and draw() hands the same members to GlassGlyphPainter,
 * FieldPainters or LightPainters, so a member added to draw() belongs in the key too, or a change
 * to it may not show. Property writes emit changed(), which leads to refresh(). Pictures pass
 * through a table of decoded images and then through a shared cache of resized ones.
 */
#include "CardArtItems.h"

#include "Core/CardArt/ArtMeasures.h"
#include "Core/CardArt/CardPicture.h"
#include "Core/Tiles/ElementGeometry.h"
#include "FieldPainters.h"
#include "GlassGlyphPainter.h"
#include "LightPainters.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QThread>

#include <cmath>

namespace qm {

namespace {

// Pictures decoded once per process: a picture missing at its first use stays missing.
const QImage& cardArtDecoded(const QString& name)
{
    // The table has no lock, so callers must be on the application's thread, and the application
    // object must already exist.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static QHash<QString, QImage> decoded;
    auto it = decoded.find(name);
    if (it == decoded.end())
        it = decoded.insert(name, CardPicture::load(name));
    // The reference points into the hash, where inserting another name may move the entries. Use
    // or copy the image before the next lookup.
    return *it;
}

double cardArtScreenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The ratio is that of the primary screen, whichever screen the item is on. Without a screen,
    // CardPicture gets no ratio and picks the scale itself.
    return CardPicture::screenScale(screen ? std::optional<double>(screen->devicePixelRatio()) : std::nullopt);
}

// PictureBranchesItem inserts its strength at index 4 of this list, so the box has to fill the
// first four places, ahead of the clear rectangles.
QList<double> cardArtRects(const QRectF& box, const QList<QRectF>& clear)
{
    return ElementKey::q({box.x(), box.y(), box.width(), box.height()}) + ElementKey::qRects(clear);
}

} // namespace

CardArtCanvas::CardArtCanvas(QQuickItem* parent) : ElementCanvas(parent)
{
    // The items notify their properties through this one inherited signal, so a single connection
    // here serves the subclasses as well.
    connect(this, &CardArtCanvas::changed, this, &ElementCanvas::refresh);
}

QImage CardArtCanvas::cardPicture(const QString& name, double widthPoints, const ElementStyle& style)
{
    const QImage& source = cardArtDecoded(name);
    if (source.isNull())
        return {};
    // Points become device pixels before the cache is asked, and the hue comes from the style's
    // lit tone, so a new accent asks for a differently turned picture.
    return CardPicture::ResizeCache::shared().image(name, source, CardPicture::pixelWidth(widthPoints, cardArtScreenScale()),
                                                    CardPicture::accentHue(style.light.lit.hex));
}

QSizeF CardArtCanvas::pictureSize(const QString& name)
{
    // An empty name returns before the lookup and never enters the decoded table. It gives an
    // invalid size and a missing picture gives 0 by 0; isEmpty() holds for both.
    return name.isEmpty() ? QSizeF() : QSizeF(cardArtDecoded(name).size());
}

// Glass glyph

QList<double> GlassGlyphItem::values() const { return ElementKey::q({m_strength}); }

void GlassGlyphItem::draw(QPainter& p, const QSizeF& size) const
{
    // The glyph gets the largest centred square: an item of 100 by 60 gives a side of 60 at x 20,
    // y 0. An unknown glyph name draws nothing.
    const double side = std::min(size.width(), size.height());
    const auto glyph = HealthArt::glyphNamed(m_glyph);
    if (glyph)
        GlassGlyphPainter::draw(p, size, *glyph, QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side), m_strength, style());
}

// Health plate

QString HealthPlateItem::miniName(HealthPlateArt::Mini mini)
{
    // Indexed by the enum's value, so the names must keep the order of Mini, and a new value needs
    // its name at the same position.
    static const char* const names[] = {"dimMoon", "ring", "folder", "disc", "cone", "comet", "cube", "trash"};
    return QString::fromLatin1(names[int(mini)]);
}

std::optional<HealthPlateArt::Mini> HealthPlateItem::miniNamed(const QString& name)
{
    // Searching through miniName() keeps both directions on one table. The loop ends at trash, so
    // a value placed after it would not be found.
    for (int m = 0; m <= int(HealthPlateArt::Mini::trash); ++m)
        if (miniName(HealthPlateArt::Mini(m)) == name)
            return HealthPlateArt::Mini(m);
    return std::nullopt;
}

// The mini and the payload are missing here because extra() carries them as one text.
QList<double> HealthPlateItem::values() const { return ElementKey::q({m_strength, m_radius}); }

bool HealthPlateItem::pictured() const
{
    // These conditions mirror draw(): a known mini, a style that is not solid and a picture that
    // decoded. Change both together, or QML is told the wrong thing about what is drawn.
    const auto mini = miniNamed(m_mini);
    return mini && !style().light.solid && !cardArtDecoded(HealthArt::pictureName(HealthArt::glyph(*mini))).isNull();
}

void HealthPlateItem::draw(QPainter& p, const QSizeF& size) const
{
    const auto mini = miniNamed(m_mini);
    if (!mini)
        return;
    const HealthPlateArt art{*mini, m_payload, m_strength};
    // Stays null in the solid style or when the picture is missing, which is the case where the
    // glyph is drawn instead.
    QImage picture;
    if (!style().light.solid)
        picture = cardPicture(HealthArt::pictureName(HealthArt::glyph(*mini)), 91.52, style());
    FieldPainters::healthPlate(p, size, art, m_radius, picture, style());
}

// Age light and beam

QList<double> AgeGlowItem::values() const { return ElementKey::q({m_fresh, m_strength, m_bright ? 1.0 : 0.0}); }

void AgeGlowItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::ageGlow(p, size, m_fresh, m_strength, m_bright, style());
}

QList<double> AgeBeamsItem::values() const { return m_bytes; }

void AgeBeamsItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::ageBeams(p, size, m_bytes, style());
}

QList<double> BeamItem::values() const { return ElementKey::q({m_x, m_height, m_width, m_strength}); }

void BeamItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::beam(p, size, m_x, m_height, m_width, m_label, m_strength, style());
}

QList<double> CornerGridItem::values() const { return ElementKey::q({m_reach, m_strength}); }

void CornerGridItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::cornerGrid(p, size, m_reach, m_strength, style());
}

// Star field

void StarFieldItem::setEntryList(const QVariantList& list)
{
    // The list is kept as given for the property's getter, while draw() and the key read the
    // parsed entries.
    m_list = list;
    m_entries.clear();
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        StarEntry e;
        e.id = m.value(QStringLiteral("id")).toString();
        e.name = m.value(QStringLiteral("name")).toString();
        e.sizeText = m.value(QStringLiteral("sizeText")).toString();
        e.ageText = m.value(QStringLiteral("ageText")).toString();
        const QVariant age = m.value(QStringLiteral("ageDays"));
        if (age.isValid() && !age.isNull() && age.toDouble() >= 0)
            e.ageDays = age.toDouble();
        e.bytes = m.value(QStringLiteral("bytes")).toDouble();
        m_entries.append(e);
    }
    // Emitted on each assignment, even when the new list equals the old one.
    Q_EMIT changed();
}

QList<double> StarFieldItem::values() const
{
    QList<double> pairs;
    // An entry adds two numbers, with -1 for no age; the setter admits no negative age, so the two
    // cannot be confused. An entry of 3 days and 500 bytes and an undated one of 20 bytes give the
    // pairs 3, 500 and -1, 20.
    for (const StarEntry& e : m_entries)
        pairs << e.ageDays.value_or(-1) << e.bytes;
    return ElementKey::q(pairs) << m_strength << (m_labelled ? 1.0 : 0.0);
}

QVariant StarFieldItem::extra() const
{
    // The texts are part of the key because they can change while ages and bytes stay the same.
    // Separate lists keep one field from running into the next.
    QStringList ids, names, sizes, ages;
    for (const StarEntry& e : m_entries) {
        ids << e.id;
        names << e.name;
        sizes << e.sizeText;
        ages << e.ageText;
    }
    return QVariant(QVariantList{ids, names, sizes, ages});
}

void StarFieldItem::draw(QPainter& p, const QSizeF& size) const
{
    FieldPainters::starField(p, size, m_entries, m_strength, m_labelled, style());
}

// Line work around a picture

QList<double> PictureTreeItem::values() const
{
    return ElementKey::q({m_box.x(), m_box.y(), m_box.width(), m_box.height(), m_strength, m_reach}) + ElementKey::qRects(m_clear);
}

void PictureTreeItem::draw(QPainter& p, const QSizeF& size) const
{
    // An unknown kind draws nothing. The kind itself is keyed through extra().
    if (const auto kind = ArtRoutes::treeKindNamed(m_kind))
        FieldPainters::pictureTree(p, size, *kind, m_box, m_strength, m_reach, m_clear, style());
}

QList<double> PictureBranchesItem::values() const
{
    QList<double> v = cardArtRects(m_box, m_clear);
    // Strength goes between the box and the clear rectangles: x, y, width, height, strength, then
    // the rectangles.
    v.insert(4, ElementKey::q({m_strength}).first());
    return v;
}

void PictureBranchesItem::draw(QPainter& p, const QSizeF& size) const
{
    FieldPainters::pictureBranches(p, size, m_box, m_strength, m_clear, style());
}

QList<double> FileStackItem::values() const
{
    return ElementKey::q({m_zone.x(), m_zone.y(), m_zone.width(), m_zone.height(), m_strength});
}

void FileStackItem::draw(QPainter& p, const QSizeF& size) const
{
    FieldPainters::fileStack(p, size, m_zone, m_strength, style());
}

// Bands, glows and small lights

QList<double> TopBandItem::values() const { return ElementKey::q({m_strength, m_height}); }

void TopBandItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::topBand(p, size, m_strength, m_height, style());
}

QList<double> CornerGlowItem::values() const
{
    return ElementKey::q({m_corner.x(), m_corner.y(), m_strength, m_reach, m_edge ? 1.0 : 0.0, m_facets ? 1.0 : 0.0, m_radius});
}

void CornerGlowItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::cornerGlow(p, size, m_corner, m_strength, m_reach, m_edge, m_facets, m_radius, style());
}

QList<double> CrescentItem::values() const { return ElementKey::q({m_diameter, m_share, m_trailing ? 1.0 : 0.0, m_strength}); }

void CrescentItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::crescent(p, QPointF(size.width() / 2, size.height() / 2), m_diameter, m_share, m_trailing, m_strength, style());
}

QList<double> DayTimelineItem::values() const
{
    QList<double> v = ElementKey::q({double(m_window), m_strength});
    // The file counts set the number of days. A day without a byte figure counts as 0 and surplus
    // byte figures are ignored: files 2, 5 with bytes 100 give 2, 100, 5, 0.
    for (int i = 0; i < m_files.size(); ++i)
        v << m_files[i] << m_bytes.value(i);
    return v;
}

void DayTimelineItem::draw(QPainter& p, const QSizeF& size) const
{
    QList<QPair<qint64, qint64>> days;
    // Pairs the lists by the same rule as values(), so key and drawing agree when their lengths
    // differ. The casts drop fractions.
    for (int i = 0; i < m_files.size(); ++i)
        days.append({qint64(m_files[i]), qint64(m_bytes.value(i))});
    LightPainters::dayTimeline(p, size, days, m_window, m_strength, style());
}

QList<double> DiscItem::values() const { return ElementKey::q({m_diameter, m_tilt, m_share, m_sinking, m_strength}); }

void DiscItem::draw(QPainter& p, const QSizeF& size) const
{
    LightPainters::disc(p, size, QPointF(size.width() / 2, size.height() / 2), m_diameter, m_tilt, m_share, m_label, m_sinking, m_strength, style());
}

QList<double> HorizonItem::values() const
{
    // An infinite or NaN radius is keyed as -1, as is a negative or NaN comet. A NaN in the key
    // would not even equal itself, so the key could never match.
    return ElementKey::q({m_crown, std::isfinite(m_radius) ? m_radius : -1.0, m_rim, m_glow, m_comet >= 0 ? m_comet : -1.0,
                          m_ground ? 1.0 : 0.0, m_strength});
}

void HorizonItem::draw(QPainter& p, const QSizeF& size) const
{
    // The painter receives the radius unchanged, infinity included. The comet test is the one used
    // in values(), and a NaN fails it too.
    LightPainters::horizon(p, size, m_crown, m_radius, m_rim, m_glow, m_comet >= 0 ? std::optional<double>(m_comet) : std::nullopt,
                           m_ground, m_strength, style());
}

// The pitch is in the key because it also depends on the item's width, which no member holds.
QList<double> OrbChainItem::values() const { return ElementKey::q({double(m_count), m_diameter, m_strength, pitch()}); }

double OrbChainItem::pitch() const
{
    // Takes 0.7 diameters of glow off either end: a width of 200 and a diameter of 18 leave 174.8
    // for the chain.
    return ArtMeasures::orbPitch(m_count, m_diameter, width() - 1.4 * m_diameter);
}

void OrbChainItem::draw(QPainter& p, const QSizeF& size) const
{
    // The canvas reaches 0.7 diameters past the chain on every side.
    p.save();
    // Moves the chain past the glow margin on the left, 12.6 for a diameter of 18.
    p.translate(0.7 * m_diameter, 0);
    LightPainters::orbChain(p, size, m_count, m_diameter, pitch(), m_strength, style());
    p.restore();
}

// A card picture

QList<double> CardPictureItem::values() const
{
    return ElementKey::q({m_rect.x(), m_rect.y(), m_rect.width(), m_rect.height(), m_strength});
}

bool CardPictureItem::available() const
{
    // The first question about a name decodes its picture; later ones read the table.
    return !m_name.isEmpty() && !cardArtDecoded(m_name).isNull();
}

void CardPictureItem::draw(QPainter& p, const QSizeF& size) const
{
    Q_UNUSED(size);
    if (m_name.isEmpty())
        return;
    // The rectangle's width chooses the reduced picture and the rectangle places it, so the item's
    // size plays no part.
    FieldPainters::picture(p, cardPicture(m_name, m_rect.width(), style()), m_rect, m_strength);
}

} // namespace qm

#include "moc_CardArtItems.cpp"
