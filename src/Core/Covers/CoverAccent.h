#pragma once

// The window's colours taken from cover pictures: the one current reading (tone, palette, field)
// as observable state, whose changes retarget the header's banner blend, and the readings of
// pictures and of sets of covers, remembered (128 pictures by image identity, 128 cover sets by
// their full content keys; each memo is emptied whole when full). A cover set's pictures come from
// the thumbnail cache (memory, disk, a rendered preview when previews are on, else the icon); the
// pixel work then runs on the thread pool and comes back by queued call. A newer cover-set reading
// cancels an older one, which answers with no reading and remembers nothing. Main thread only.

#include "Core/Covers/BannerBlend.h"
#include "Core/Covers/CoverAnalysis.h"
#include "Core/Covers/CoverPicker.h"
#include "Platform/CancelToken.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Mailbox;

// Where the pictures of covers come from; `done` runs on the main thread.
class CoverImageSource {
public:
    virtual ~CoverImageSource() = default;
    virtual bool previewsAllowed() const = 0;
    virtual void picture(const FileItem& item, double side, QObject* context, std::function<void(QImage)> done) = 0;
};

class CoverAccent : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasTone READ hasTone NOTIFY toneChanged)
    Q_PROPERTY(QColor toneColor READ toneColor NOTIFY toneChanged)
    Q_PROPERTY(QVariantList paletteColors READ paletteColors NOTIFY paletteChanged)
    Q_PROPERTY(BannerBlend* banner READ banner CONSTANT)

public:
    static constexpr int memoLimit = 128;

    explicit CoverAccent(CoverImageSource& source, int bannerSettleMs = BannerBlend::settleMs, QObject* parent = nullptr);
    ~CoverAccent() override;

    static CoverAccent& shared();

    std::optional<quint32> tone() const { return m_tone; }
    const QList<quint32>& palette() const { return m_palette; }
    const std::optional<CoverField>& field() const { return m_field; }
    BannerBlend* banner() const { return m_banner; }
    bool hasTone() const { return m_tone.has_value(); }
    QColor toneColor() const;
    QVariantList paletteColors() const;

    // One picture, remembered by its identity (QImage::cacheKey).
    std::optional<CoverReading> reading(const QImage& picture);
    std::optional<CoverReading> reading(const QList<QImage>& pictures);
    // A set of covers; `done` gets the reading, or nothing (no pictures, or cancelled by a newer call).
    void reading(const CoverPicker::Covers& covers, double side, QObject* context,
                 std::function<void(std::optional<CoverReading>)> done);
    // The remembered reading of a cover set without computing: nothing when never read.
    std::optional<std::optional<CoverReading>> remembered(const CoverPicker::Covers& covers) const;

    // Makes (tone, palette, field) the window's reading and retargets the banner at `now`
    // (seconds since 2001-01-01; the current time when not given).
    void set(std::optional<quint32> tone, const QList<quint32>& palette, const std::optional<CoverField>& field,
             std::optional<double> now = std::nullopt);

Q_SIGNALS:
    void toneChanged();
    void paletteChanged();
    void fieldChanged();

private:
    QStringList key(const CoverPicker::Covers& covers) const;

    CoverImageSource& m_source;
    BannerBlend* m_banner = nullptr;
    std::optional<quint32> m_tone;
    QList<quint32> m_palette;
    std::optional<CoverField> m_field;
    QHash<qint64, std::optional<CoverReading>> m_cache;
    QHash<QStringList, std::optional<CoverReading>> m_memo;
    CancelToken m_reading;
    std::shared_ptr<Mailbox> m_mailbox;
};

// Whether the dashboard is showing; set by the root view, read by the header's colour follow.
class CoverFollow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool onDashboard READ onDashboard WRITE setOnDashboard NOTIFY onDashboardChanged)
public:
    static CoverFollow& shared();
    bool onDashboard() const { return m_onDashboard; }
    void setOnDashboard(bool on);
Q_SIGNALS:
    void onDashboardChanged();
private:
    bool m_onDashboard = false;
};

} // namespace qm
