/*
 * Turns a folder's listing into the covers, card layout, tile colour and symbol that QML shows.
 * Changes to the items, kind or tint go through scheduleRestart(), which folds them into one
 * queued restart(). That step compares the search identity, asks the shared CoverSource for covers
 * and passes them to show(). If the owner wants readings, report(), readCovers() and finish()
 * follow and end in readingReported. Steps that answer later carry the generation they began with
 * and stop once m_generation has moved on.
 */
#include "FolderCoverModel.h"

#include "ColorMath.h"
#include "Theme/KindStyle.h"

#include <QCryptographicHash>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A static inside the function is built on first use, so the order in which other translation
// units initialise their statics does not matter. It starts empty until setShared() or shared()
// fills it.
std::shared_ptr<CoverSource>& folderCoverShared()
{
    static std::shared_ptr<CoverSource> source;
    return source;
}

// No reading becomes an invalid QVariant, which QML can tell from a map. Colours come in as
// 0xRRGGBB and leave opaque: 0x336699 becomes 0xFF336699.
QVariant readingVariant(const std::optional<CoverSourceReading>& reading)
{
    if (!reading)
        return {};
    QVariantList palette;
    for (quint32 colour : reading->palette)
        palette.append(QColor::fromRgb(colour | 0xFF000000u));
    return QVariantMap{{QStringLiteral("tone"), QColor::fromRgb(reading->tone | 0xFF000000u)},
                       {QStringLiteral("palette"), palette},
                       {QStringLiteral("side"), reading->side}};
}

} // namespace

// Falls back to NoCovers when nothing is installed, also after setShared(nullptr), so callers need
// no null check. The static keeps the ownership; the returned reference does not extend the
// source's life.
CoverSource& CoverSource::shared()
{
    auto& source = folderCoverShared();
    if (!source)
        source = std::make_shared<NoCovers>();
    return *source;
}

void CoverSource::setShared(std::shared_ptr<CoverSource> source)
{
    folderCoverShared() = std::move(source);
}

// Holds the source's viewer token for as long as the model lives. The token comes from the source
// installed at this moment, so a source installed later is not the one it belongs to.
FolderCoverModel::FolderCoverModel(QObject* parent)
    : QObject(parent), m_viewer(CoverSource::shared().showCovers())
{
    // Queued, so properties set right after construction are already in place when the first
    // search runs.
    scheduleRestart();
}

QList<FileItem> FolderCoverModel::candidates(const QList<FileItem>& items)
{
    QList<FileItem> kept;
    for (const FileItem& item : items) {
        const bool qualifies = item.isPackage || item.kind == FileKind::image || item.kind == FileKind::video
                               || item.kind == FileKind::audio || item.kind == FileKind::document;
        if (!qualifies)
            continue;
        kept.append(item);
        // Stops at the 600th match. Items after it never reach the digest, so a change among them
        // starts no new search.
        if (kept.size() == kMaxCandidates)
            break;
    }
    return kept;
}

// Only paths count: the same paths with new dates or sizes give the same digest. An empty list
// still gives 16 bytes, so an empty folder has an identity like any other.
QByteArray FolderCoverModel::digest(const QList<FileItem>& candidates)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const FileItem& item : candidates) {
        // Length first, so that no two different lists of paths run together into the same bytes.
        const qint64 length = item.path.size();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(item.path.utf16()), length * 2));
    }
    return hash.result().first(16);
}

// Covers rule out a mark colour, then the kind goes before the tint. A cover whose reading failed
// therefore reports nothing instead of the colour of a mark that is not on screen.
std::optional<quint32> FolderCoverModel::markColor(bool hasCovers, std::optional<FileKind> kind, const QColor& tint)
{
    if (hasCovers)
        return std::nullopt;
    if (kind)
        return KindStyle::hex(*kind);
    if (!tint.isValid())
        return std::nullopt;
    return ColorMath::categoryHex(tint);
}

std::optional<FileKind> FolderCoverModel::kindFilter() const
{
    // The kind arrives from QML as a plain int, so the range is checked before the cast; -1 and
    // numbers above FileKind::other mean no filter.
    if (m_kind < 0 || m_kind > int(FileKind::other))
        return std::nullopt;
    return FileKind(FileKind::Value(m_kind));
}

void FolderCoverModel::setItems(QList<FileItem> items)
{
    m_items = std::move(items);
    Q_EMIT itemsChanged();
    // The lists are not compared here; restart() finds out by digest whether the candidates really
    // changed.
    scheduleRestart();
}

QStringList FolderCoverModel::paths() const
{
    QStringList paths;
    for (const FileItem& item : m_items)
        paths.append(item.path);
    return paths;
}

void FolderCoverModel::setPaths(const QStringList& paths)
{
    QList<FileItem> items;
    for (const QString& path : paths) {
        // Paths that give no item are dropped, so paths() can return fewer entries than were set.
        if (auto item = FileItem::make(path))
            items.append(*item);
    }
    setItems(std::move(items));
}

void FolderCoverModel::setKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    Q_EMIT tileChanged();
    scheduleRestart();
}

void FolderCoverModel::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    Q_EMIT tintChanged();
    Q_EMIT tileChanged();
    // The tint is part of the search identity because an empty cover may report it as its colour.
    scheduleRestart();
}

void FolderCoverModel::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    Q_EMIT symbolChanged();
    Q_EMIT tileChanged();
}

void FolderCoverModel::setSide(qreal side)
{
    if (qFuzzyCompare(side, m_side))
        return;
    m_side = side;
    Q_EMIT sideChanged();
    // The side only changes the fan's geometry, so the cards are laid out anew without another
    // search.
    Q_EMIT cardsChanged();
}

void FolderCoverModel::setReports(bool reports)
{
    if (reports == m_reports)
        return;
    m_reports = reports;
    Q_EMIT reportsChanged();
}

QVariantList FolderCoverModel::coverList() const
{
    QVariantList list;
    for (const Cover& cover : m_covers) {
        list.append(QVariantMap{{QStringLiteral("path"), cover.item.path},
                                {QStringLiteral("page"), cover.style == Cover::Style::page},
                                {QStringLiteral("modified"), cover.item.modified},
                                {QStringLiteral("size"), cover.item.size},
                                {QStringLiteral("isPackage"), cover.item.isPackage},
                                {QStringLiteral("isDirectory"), cover.item.isDirectory},
                                {QStringLiteral("kind"), int(cover.item.kind)}});
    }
    return list;
}

QVariantList FolderCoverModel::cards() const
{
    QVariantList list;
    const QList<CardLayout> placed = FanLayout::placed(int(m_covers.size()), m_side);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const CardLayout& card = placed[i];
        // The first cover lies on top: three cards get z 3, 2 and 1.
        list.append(QVariantMap{{QStringLiteral("scale"), card.scale},
                                {QStringLiteral("rotation"), card.rotation},
                                {QStringLiteral("dx"), card.dx},
                                {QStringLiteral("dy"), card.dy},
                                {QStringLiteral("z"), int(placed.size() - i)}});
    }
    return list;
}

QColor FolderCoverModel::glow() const
{
    if (auto kind = kindFilter())
        return QColor::fromRgb(KindStyle::hex(*kind) | 0xFF000000u);
    return m_tint;
}

QString FolderCoverModel::mark() const
{
    if (auto kind = kindFilter())
        return KindStyle::symbol(*kind);
    return m_symbol;
}

// Several changes before the event loop runs give a single restart() that sees their final values.
// With this object as context, Qt drops the queued call if the model is destroyed first.
void FolderCoverModel::scheduleRestart()
{
    if (m_restartQueued)
        return;
    m_restartQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before restart(), so that a change made by a slot during it queues another
        // round.
        m_restartQueued = false;
        restart();
    }, Qt::QueuedConnection);
}

void FolderCoverModel::restart()
{
    const QList<FileItem> found = candidates(m_items);
    // The stored identity starts with valid false, so the first restart always passes the
    // comparison, even for an empty listing.
    Identity identity{digest(found), m_kind, m_tint.rgba64(), true};
    if (identity == m_identity)
        return;
    m_identity = identity;
    // From here on, answers and timers of earlier searches no longer match and are ignored.
    const quint64 generation = ++m_generation;
    CoverSource& source = CoverSource::shared();
    if (auto remembered = source.remembered(found)) {
        show(*remembered, true);
        report(generation);
        return;
    }
    // Clears the previous folder's covers while the search runs; searched false tells QML that the
    // empty tile is not yet final.
    show({}, false);
    source.covers(found, this, [this, generation](QList<Cover> covers) {
        if (generation != m_generation)
            return;
        show(std::move(covers), true);
        report(generation);
    });
}

void FolderCoverModel::show(QList<Cover> covers, bool searched)
{
    if (covers.size() > 4)
        covers.resize(4);
    // Taken before m_covers is replaced. The layout depends on the number of covers, so swapping
    // three for three others leaves the cards where they are.
    const bool cardsMove = covers.size() != m_covers.size();
    if (covers == m_covers && searched == m_searched)
        return;
    m_covers = std::move(covers);
    m_searched = searched;
    Q_EMIT coversChanged();
    if (cardsMove)
        Q_EMIT cardsChanged();
}

void FolderCoverModel::report(quint64 generation)
{
    if (!m_reports)
        return;
    if (m_covers.isEmpty()) {
        // An empty result waits m_patience, and if another search starts meanwhile, nothing is
        // reported for this one.
        QTimer::singleShot(m_patience, this, [this, generation] {
            if (generation == m_generation)
                readCovers(generation);
        });
        return;
    }
    readCovers(generation);
}

void FolderCoverModel::readCovers(quint64 generation)
{
    CoverSource& source = CoverSource::shared();
    if (auto remembered = source.rememberedReading(m_covers)) {
        finish(generation, *remembered);
        return;
    }
    // A lone cover is read at the size of the whole tile, several at the size of a fan card.
    const int side = m_covers.size() == 1 ? int(m_side) : int(FanLayout::kCardSide);
    source.reading(m_covers, side, this, [this, generation](std::optional<CoverSourceReading> reading) {
        if (generation == m_generation)
            finish(generation, std::move(reading));
    });
}

void FolderCoverModel::finish(quint64 generation, std::optional<CoverSourceReading> reading)
{
    if (generation != m_generation)
        return;
    if (!reading) {
        if (auto colour = markColor(!m_covers.isEmpty(), kindFilter(), m_tint))
            reading = CoverSource::shared().readingOfMark(*colour);
    }
    // Stored before the signal, so a slot that calls reported() gets the same reading.
    m_reported = reading;
    Q_EMIT readingReported(readingVariant(reading));
}

} // namespace qm

#include "moc_FolderCoverModel.cpp"
