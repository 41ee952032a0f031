#pragma once

#include "CoverSource.h"
#include "FanLayout.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace qm {

// The logic of a folder cover: which covers of a listing it shows, whether the search for them has
// finished, how its fan of cards sits, the colour and symbol of the empty tile, and the colour reading
// it reports to its owner.
//
// A search runs once per identity: the listing's candidates (compared by a 128-bit digest of their
// paths in order, never by an integer hash), the kind filter and the tint. Covers remembered for the
// candidates show at once; otherwise the tile stays plain until the source answers. Answers and
// reports of an identity that has since changed are dropped by generation. Main thread only; every
// failure of the source just leaves the empty tile and no reading.
class FolderCoverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)              // -1: no kind filter
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(qreal side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool reports READ reports WRITE setReports NOTIFY reportsChanged) // the owner wants readings
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY itemsChanged)
    Q_PROPERTY(QVariantList covers READ coverList NOTIFY coversChanged)
    Q_PROPERTY(bool searched READ searched NOTIFY coversChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QColor glow READ glow NOTIFY tileChanged)
    Q_PROPERTY(QString mark READ mark NOTIFY tileChanged)

public:
    static constexpr int kMaxCandidates = 600;

    explicit FolderCoverModel(QObject* parent = nullptr);

    // The listing the covers are picked from.
    void setItems(QList<FileItem> items);
    const QList<FileItem>& items() const { return m_items; }
    QStringList paths() const;
    // Builds the records of `paths` (a gallery's or a fixture's listing).
    void setPaths(const QStringList& paths);

    int kind() const { return m_kind; }
    void setKind(int kind);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    qreal side() const { return m_side; }
    void setSide(qreal side);
    bool reports() const { return m_reports; }
    void setReports(bool reports);

    const QList<Cover>& covers() const { return m_covers; }
    QVariantList coverList() const;
    bool searched() const { return m_searched; }
    QVariantList cards() const;
    QColor glow() const;
    QString mark() const;

    // The reading of the latest finished report (none before one, or when it came out empty).
    const std::optional<CoverSourceReading>& reported() const { return m_reported; }

    // How long an empty cover waits before it reports; injected by tests.
    void setReportPatience(std::chrono::milliseconds patience) { m_patience = patience; }

    // Items that may be covers: packages and images, videos, audio and documents, in listing order,
    // at most 600.
    static QList<FileItem> candidates(const QList<FileItem>& items);
    // 128 bits of the candidates' paths in order; the search identity of a listing.
    static QByteArray digest(const QList<FileItem>& candidates);
    // The colour a cover without covers reports: the kind's glow, else the tint in sRGB (each channel
    // clamped to 0...1 and rounded); nothing when there are covers or the tint is not a colour.
    static std::optional<quint32> markColor(bool hasCovers, std::optional<FileKind> kind, const QColor& tint);

Q_SIGNALS:
    void kindChanged();
    void tintChanged();
    void symbolChanged();
    void sideChanged();
    void reportsChanged();
    void itemsChanged();
    void coversChanged();
    void cardsChanged();
    void tileChanged();
    // The colour reading of a finished search: a map {tone, palette, side} or an invalid variant.
    void readingReported(const QVariant& reading);

private:
    struct Identity {
        QByteArray files;
        int kind = -1;
        QRgba64 tint{};
        bool valid = false;
        bool operator==(const Identity& o) const
        {
            return files == o.files && kind == o.kind && tint == o.tint && valid == o.valid;
        }
    };

    std::optional<FileKind> kindFilter() const;
    void scheduleRestart();
    void restart();
    void show(QList<Cover> covers, bool searched);
    void report(quint64 generation);
    void readCovers(quint64 generation);
    void finish(quint64 generation, std::optional<CoverSourceReading> reading);

    QList<FileItem> m_items;
    int m_kind = -1;
    QColor m_tint = QColor(0x8E, 0x8E, 0x93);
    QString m_symbol = QStringLiteral("folder.fill");
    qreal m_side = 132;
    bool m_reports = false;
    QList<Cover> m_covers;
    bool m_searched = false;
    Identity m_identity;
    quint64 m_generation = 0;
    std::chrono::milliseconds m_patience{150};
    bool m_restartQueued = false;
    std::optional<CoverSourceReading> m_reported;
    std::shared_ptr<void> m_viewer;   // the picker works while a cover shows
};

} // namespace qm
