/*
 * Answers requests for the colours of covers and publishes the window's current ones. A request
 * for a cover set tries the memo, then fetches its pictures one after another, hands the list to
 * the pool, and stores the result before answering. Requests that miss the memo share one current
 * cancel token, so a newer one ends an older one still under way. Publishing is separate: it takes
 * the values it is given, signals those that differ and gives the banner a field to fade to.
 */
#include "Core/Covers/CoverAccent.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QDateTime>
#include <QPointer>
#include <QThreadPool>

namespace qm {

namespace {

// Tries memory, disk, a rendered preview and the file icon in that order. A memory hit calls
// `done` before picture() returns, so callers must cope with an immediate answer.
class ThumbnailPictures : public CoverImageSource {
public:
    bool previewsAllowed() const override { return AppSettings::shared().generatePreviews(); }

    void picture(const FileItem& item, double side, QObject* context, std::function<void(QImage)> done) override
    {
        ThumbnailCache& cache = ThumbnailCache::shared();
        const ThumbnailCache::Key key = ThumbnailCache::Key::make(item, side);
        if (const auto hit = cache.peek(key)) {
            done(hit->image);
            return;
        }
        const QString path = item.path;
        const bool perFile = item.isPackage;
        // Read once here, so a change of the setting during the disk lookup does not affect this
        // request.
        const bool previews = previewsAllowed();
        cache.fromDisk(path, key, side, context, [=](std::optional<Artwork> art) {
            if (art) {
                done(art->image);
                return;
            }
            const auto icon = [=] { done(ThumbnailCache::shared().icon(path, side, perFile).image); };
            if (!previews) {
                icon();
                return;
            }
            ThumbnailCache::shared().preview(path, key, side, context, [=](std::optional<Artwork> rendered) {
                if (rendered)
                    done(rendered->image);
                else
                    icon();
            });
        });
    }
};

} // namespace

CoverAccent::CoverAccent(CoverImageSource& source, int bannerSettleMs, QObject* parent)
    : QObject(parent), m_source(source), m_mailbox(std::make_shared<Mailbox>(this))
{
    m_banner = new BannerBlend(bannerSettleMs, this);
}

CoverAccent::~CoverAccent()
{
    // The reply from the pool captures `this`, so the mailbox is closed before the members go.
    // Cancelling lets a job that has not begun skip its pixel work.
    m_mailbox->close();
    if (m_reading)
        m_reading->cancel();
}

CoverAccent& CoverAccent::shared()
{
    static ThumbnailPictures pictures;
    static CoverAccent* accent = new CoverAccent(pictures);   // lives as long as the process
    return *accent;
}

QColor CoverAccent::toneColor() const
{
    return m_tone ? QColor::fromRgb(QRgb(*m_tone | 0xFF000000u)) : QColor();
}

QVariantList CoverAccent::paletteColors() const
{
    QVariantList colours;
    for (quint32 hex : m_palette)
        colours.append(QColor::fromRgb(QRgb(hex | 0xFF000000u)));
    return colours;
}

std::optional<CoverReading> CoverAccent::reading(const QImage& picture)
{
    // The key belongs to the image data, so copies that share it hit, while the same picture
    // loaded twice is read twice. A missing reading is remembered as well.
    const qint64 identity = picture.cacheKey();
    if (const auto it = m_cache.constFind(identity); it != m_cache.cend())
        return *it;
    if (m_cache.size() >= memoLimit)
        m_cache.clear();
    const std::optional<CoverReading> result = CoverAnalysis::reading(picture);
    m_cache.insert(identity, result);
    return result;
}

std::optional<CoverReading> CoverAccent::reading(const QList<QImage>& pictures)
{
    return CoverAnalysis::reading(pictures);
}

QStringList CoverAccent::key(const CoverPicker::Covers& covers) const
{
    // The previews setting is part of the key because the same files may give icons instead of
    // previews, and so other colours.
    QStringList parts{m_source.previewsAllowed() ? QStringLiteral("previews") : QStringLiteral("no previews")};
    for (const CoverPicker::Cover& cover : covers) {
        parts.append(ThumbnailCache::contentText(cover.item.path, cover.item.modified, cover.item.size));
        parts.append(cover.style == CoverPicker::Style::picture ? QStringLiteral("picture") : QStringLiteral("page"));
    }
    return parts;
}

// The outer optional tells whether the set was read, the inner one whether that reading found
// colours.
std::optional<std::optional<CoverReading>> CoverAccent::remembered(const CoverPicker::Covers& covers) const
{
    const auto it = m_memo.constFind(key(covers));
    return it == m_memo.cend() ? std::nullopt : std::optional<std::optional<CoverReading>>(*it);
}

void CoverAccent::reading(const CoverPicker::Covers& covers, double side, QObject* context,
                          std::function<void(std::optional<CoverReading>)> done)
{
    const QStringList memoKey = key(covers);
    // A hit answers before the call returns and leaves a reading already under way alone.
    if (const auto it = m_memo.constFind(memoKey); it != m_memo.cend()) {
        done(*it);
        return;
    }
    if (m_reading)
        m_reading->cancel();
    const CancelToken cancel = makeCancelToken();
    m_reading = cancel;
    QList<FileItem> items;
    for (const CoverPicker::Cover& cover : covers) {
        // Covers of the other style count in the key but add no picture to the reading.
        if (cover.style == CoverPicker::Style::picture)
            items.append(cover.item);
    }
    QPointer<QObject> guard(context);
    // A null QPointer alone cannot tell "no context given" from "context destroyed since". The
    // first still gets its answer, the second must not.
    const bool hasContext = context != nullptr;
    const auto deliver = [guard, hasContext, done](std::optional<CoverReading> r) {
        if (!hasContext || guard)
            done(std::move(r));
    };
    auto pictures = std::make_shared<QList<QImage>>();
    auto next = std::make_shared<std::function<void(qsizetype)>>();
    // The function holds itself weakly, since a strong pointer would form a cycle and never be
    // freed. While a picture is pending, the callback's `self` keeps it alive.
    std::weak_ptr<std::function<void(qsizetype)>> weakNext = next;
    *next = [this, items, side, cancel, pictures, memoKey, deliver, weakNext](qsizetype index) {
        if (cancel->isCancelled()) {
            deliver(std::nullopt);
            return;
        }
        if (index < items.size()) {
            const auto self = weakNext.lock();
            // The context is this object and not the caller's, so the chain can finish and fill
            // the memo after the caller's object is gone. Null pictures are skipped.
            m_source.picture(items[index], std::floor(side), this, [self, index, pictures](QImage image) {
                if (!image.isNull())
                    pictures->append(image);
                (*self)(index + 1);
            });
            return;
        }
        // The pixel work leaves the main thread; the memo is written when it comes back.
        Mailbox::runThenPost<std::optional<CoverReading>>(
            workPool(), m_mailbox,
            [pictures, cancel]() -> std::optional<CoverReading> {
                return cancel->isCancelled() ? std::nullopt : CoverAnalysis::reading(*pictures);
            },
            [this, cancel, memoKey, deliver](std::optional<CoverReading> result) {
                // Checked again because a newer request may have come during the pixel work.
                // Without this, the empty result of a cancelled job would be remembered as "no
                // colours".
                if (cancel->isCancelled()) {
                    deliver(std::nullopt);
                    return;
                }
                if (m_memo.size() >= memoLimit)
                    m_memo.clear();
                m_memo.insert(memoKey, result);
                deliver(result);
            });
    };
    (*next)(0);
}

void CoverAccent::set(std::optional<quint32> tone, const QList<quint32>& paletteIn,
                      const std::optional<CoverField>& fieldIn, std::optional<double> now)
{
    // Without a tone there is no palette and no field; a tone without a palette becomes a palette
    // of one.
    const QList<quint32> palette = !tone ? QList<quint32>{} : paletteIn.isEmpty() ? QList<quint32>{*tone} : paletteIn;
    const std::optional<CoverField> field = tone ? fieldIn : std::nullopt;
    // Setting the same values again must not restart the fade.
    if (tone == m_tone && palette == m_palette && field == m_field)
        return;
    const bool toneChanged = tone != m_tone;
    const bool paletteChanged = palette != m_palette;
    const bool fieldChanged = field != m_field;
    // All three are stored before the first signal, so a listener does not see a new tone beside
    // an old palette.
    m_tone = tone;
    m_palette = palette;
    m_field = field;
    if (toneChanged)
        Q_EMIT this->toneChanged();
    if (paletteChanged)
        Q_EMIT this->paletteChanged();
    if (fieldChanged)
        Q_EMIT this->fieldChanged();

    // A tone without a field gets a flat one made from the tone. If the tone is too grey for that,
    // the target stays empty and the wash fades out.
    std::optional<CoverField> target;
    if (tone) {
        if (field)
            target = field;
        else if (const auto mark = CoverAnalysis::reading(*tone))
            target = mark->field;
    }
    // Unix time less the seconds from 1970 to 2001.
    m_banner->retarget(target, tone, now.value_or(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978'307'200.0));
}

CoverFollow& CoverFollow::shared()
{
    static CoverFollow* follow = new CoverFollow;
    return *follow;
}

void CoverFollow::setOnDashboard(bool on)
{
    if (on == m_onDashboard)
        return;
    m_onDashboard = on;
    Q_EMIT onDashboardChanged();
}

} // namespace qm

#include "moc_CoverAccent.cpp"
