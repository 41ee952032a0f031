#pragma once

// The dashboard's duplicates card in C++: a view over the shared duplicate scanner, review, stamp and
// freed stores and the storage index, keeping nothing but the tile size QML hands in. It says which
// of the five faces shows (the phase rule in DuplicateCardPlan), every text of those faces, the found
// face's plan for the tile, the picture's zone and rectangle, and runs the card's two actions: scan
// (no announcement, then the review rebuilt at once) and open the review (Stop goes through the
// scan progress model the running face shares with the review). Every instance (the
// grid's card, the lifted copy) reads the same shared models, so they always agree.
//
// Main thread only; nothing fails (no stamp, no finish time and no rows are ordinary states).

#include "Core/DashboardGrid/TileVariant.h"
#include "Core/DuplicateCard/DuplicateCardPlan.h"

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DuplicatesCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF tileSize READ tileSize WRITE setTileSize NOTIFY tileSizeChanged)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString variant READ variantText NOTIFY tileSizeChanged)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY changed)
    Q_PROPERTY(bool showsStale READ showsStale NOTIFY changed)
    Q_PROPERTY(QString staleHelp READ staleHelp NOTIFY changed)
    // Running face.
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(double stageFraction READ stageFraction NOTIFY changed)
    Q_PROPERTY(double barFraction READ barFraction NOTIFY changed)
    Q_PROPERTY(QString stageMessage READ stageMessage NOTIFY changed)
    Q_PROPERTY(QString stageWord READ stageWord NOTIFY changed)
    Q_PROPERTY(QString counters READ counters NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(int groupsFound READ groupsFound NOTIFY changed)
    Q_PROPERTY(QString groupsLine READ groupsLine NOTIFY changed)
    // Clean face.
    Q_PROPERTY(QString floorText READ floorText NOTIFY changed)
    Q_PROPERTY(QString cleanDetail READ cleanDetail NOTIFY changed)
    // Found and remembered faces.
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(QStringList stampForms READ stampForms NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY changed)
    Q_PROPERTY(bool showsFreed READ showsFreed NOTIFY changed)
    Q_PROPERTY(double figureHeight READ figureHeight NOTIFY changed)
    Q_PROPERTY(QVariantList freed READ freed NOTIFY changed)
    Q_PROPERTY(QString reviewPill READ reviewPill NOTIFY changed)
    Q_PROPERTY(QString rememberedFigure READ rememberedFigure NOTIFY changed)
    Q_PROPERTY(QStringList rememberedForms READ rememberedForms NOTIFY changed)
    Q_PROPERTY(QString asOf READ asOf NOTIFY changed)
    // The picture, in backdrop coordinates (the tile's own), and where the figure texts stop.
    Q_PROPERTY(QRectF zone READ zone NOTIFY tileSizeChanged)
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY tileSizeChanged)
    Q_PROPERTY(bool hasArt READ hasArt CONSTANT)
    Q_PROPERTY(double textLimit READ textLimit NOTIFY tileSizeChanged)

public:
    explicit DuplicatesCardModel(QObject* parent = nullptr);

    QSizeF tileSize() const { return m_tileSize; }
    void setTileSize(QSizeF size);
    TileVariant variant() const;
    QString variantText() const { return rawValue(variant()); }
    QString phase() const;
    QString eyebrow() const;
    bool showsStale() const;
    QString staleHelp() const;
    int stage() const;
    double stageFraction() const;
    double barFraction() const;
    QString stageMessage() const;
    QString stageWord() const;
    QString counters() const;
    QString currentName() const;
    int groupsFound() const;
    QString groupsLine() const;
    QString floorText() const;
    QString cleanDetail() const;
    QString figure() const;
    QVariantList rows() const;
    int rowCount() const;
    bool showsFreed() const;
    double figureHeight() const;
    QVariantList freed() const;
    QString reviewPill() const;
    QString rememberedFigure() const;
    QStringList stampForms() const;
    QStringList rememberedForms() const;
    QString asOf() const;
    QRectF zone() const;
    QRectF pictureRect() const;
    bool hasArt() const;
    double textLimit() const;

    // "<bytes> in <n> groups · last scanned <day>", the day wrapping only whole.
    static QString stampText(qint64 bytes, qint64 groups, double finishedAt);
    // The stamp line and its shorter forms for a narrow column, longest first: the whole line; the
    // group count and the day (the bytes stand in the figure above it); the same with the day in
    // locale's short form ("12/14"). A day never breaks inside itself.
    static QStringList stampForms(qint64 bytes, qint64 groups, double finishedAt);
    // The first of `forms` that wraps at word boundaries into at most `lines` lines of `width` in
    // `font`; the last one when none does (the view elides it).
    Q_INVOKABLE static QString fitLine(const QStringList& forms, double width, const QFont& font, int lines = 2);
    // The texts that carry a count, each with its noun in the right number: "Review 1 Group",
    // "1 file changed since the scan", "Compared 1 file of 1 MB".
    static QString reviewPill(qint64 groups);
    static QString staleHelp(qint64 changed);
    static QString compared(qint64 candidates, const QString& floor);
    static QString counters(qint64 done, qint64 total, const QString& bytesRead);   // grouped digits

    // The scan pill and the rescan pill: starts a scan without announcing it; true when one started.
    Q_INVOKABLE bool scan();
    Q_INVOKABLE void openReview();

Q_SIGNALS:
    void changed();
    void tileSizeChanged();

private:
    DuplicateCardPhase phaseValue() const;

    QSizeF m_tileSize;
};

} // namespace qm
