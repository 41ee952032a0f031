#pragma once

// The card drawings as QML items, each an ElementCanvas keyed by its own inputs (tag, numbers, extra
// value; the canvas adds the style, pixel size and pixel ratio): the glass glyph ("glassglyph"), the
// plate backdrop ("healthplate"), the age glow and beams ("ageglow", "agebeams"), the beam ("beam"),
// the corner grid ("cornergrid"), the star field ("stars"), the picture tree ("picturetree"), the
// cords ("picturebranches"), the file stack ("filestack"), the top band ("topband"), the corner glow
// ("corner"), the crescent ("crescent"), the day timeline ("daytimeline"), the disc ("disc"), the
// horizon ("horizon"), the orb chain ("orbchain") and a card picture ("cardpicture"). Properties are
// plain values; lists arrive as QML arrays. Main thread; a picture that is missing draws nothing.

#include "ElementCanvas.h"

#include "Core/CardArt/HealthArt.h"
#include "Core/CardArt/StarFieldLayout.h"

#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class CardArtCanvas : public ElementCanvas {
    Q_OBJECT
public:
    explicit CardArtCanvas(QQuickItem* parent = nullptr);
    // The picture of `name` at `widthPoints` on screen, reduced and turned toward the accent; null when
    // the program has no such picture. Pictures are decoded once per process.
    static QImage cardPicture(const QString& name, double widthPoints, const ElementStyle& style);
    // The decoded picture's size in pixels; empty when the program has no such picture.
    static QSizeF pictureSize(const QString& name);
Q_SIGNALS:
    void changed();
};

#define QM_CARD_ART_TAG(text) \
protected: \
    QString tag() const override { return QStringLiteral(text); } \
    QList<double> values() const override; \
    void draw(QPainter& p, const QSizeF& size) const override; \
public: \
    using CardArtCanvas::CardArtCanvas;

class GlassGlyphItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString glyph MEMBER m_glyph NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("glassglyph")
protected:
    QVariant extra() const override { return m_glyph; }
private:
    QString m_glyph = QStringLiteral("clock");
    double m_strength = 1;
};

class HealthPlateItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    // The art as the health card hands it: {mini, payload, strength} (HealthArtModel's rows).
    Q_PROPERTY(QString mini MEMBER m_mini NOTIFY changed)
    Q_PROPERTY(double payload MEMBER m_payload NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(bool pictured READ pictured NOTIFY changed) // a picture is drawn (not the glyph)
    QM_CARD_ART_TAG("healthplate")
public:
    bool pictured() const;
    static QString miniName(HealthPlateArt::Mini mini);
    static std::optional<HealthPlateArt::Mini> miniNamed(const QString& name);
protected:
    QVariant extra() const override { return QVariant(m_mini + QLatin1Char(':') + QString::number(m_payload)); }
private:
    QString m_mini = QStringLiteral("ring");
    double m_payload = 0, m_strength = 0.35, m_radius = 16;
};

class AgeGlowItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fresh MEMBER m_fresh NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool bright MEMBER m_bright NOTIFY changed)
    QM_CARD_ART_TAG("ageglow")
private:
    double m_fresh = 0, m_strength = 1;
    bool m_bright = false;
};

class AgeBeamsItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> bytes MEMBER m_bytes NOTIFY changed)
    QM_CARD_ART_TAG("agebeams")
private:
    QList<double> m_bytes;
};

class BeamItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position MEMBER m_x NOTIFY changed)
    Q_PROPERTY(double rise MEMBER m_height NOTIFY changed)
    Q_PROPERTY(double beamWidth MEMBER m_width NOTIFY changed)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("beam")
protected:
    QVariant extra() const override { return m_label.isEmpty() ? QVariant() : QVariant(m_label); }
private:
    double m_x = 0.5, m_height = 0.5, m_width = 7, m_strength = 1;
    QString m_label;
};

class CornerGridItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double reach MEMBER m_reach NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("cornergrid")
private:
    double m_reach = 120, m_strength = 1;
};

class StarFieldItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    // [{id, name, sizeText, ageText, ageDays (absent or negative: none), bytes}]
    Q_PROPERTY(QVariantList entries READ entryList WRITE setEntryList NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool labelled MEMBER m_labelled NOTIFY changed)
    QM_CARD_ART_TAG("stars")
public:
    QVariantList entryList() const { return m_list; }
    void setEntryList(const QVariantList& list);
protected:
    QVariant extra() const override;
private:
    QVariantList m_list;
    QList<StarEntry> m_entries;
    double m_strength = 1;
    bool m_labelled = false;
};

class PictureTreeItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind MEMBER m_kind NOTIFY changed) // "growth", "projects", "largest"
    Q_PROPERTY(QRectF box MEMBER m_box NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double reachScale MEMBER m_reach NOTIFY changed)
    Q_PROPERTY(QList<QRectF> clear MEMBER m_clear NOTIFY changed)
    QM_CARD_ART_TAG("picturetree")
protected:
    QVariant extra() const override { return m_kind; }
private:
    QString m_kind = QStringLiteral("growth");
    QRectF m_box;
    double m_strength = 1, m_reach = 1;
    QList<QRectF> m_clear;
};

class PictureBranchesItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF box MEMBER m_box NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(QList<QRectF> clear MEMBER m_clear NOTIFY changed)
    QM_CARD_ART_TAG("picturebranches")
private:
    QRectF m_box;
    double m_strength = 1;
    QList<QRectF> m_clear;
};

class FileStackItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QRectF zone MEMBER m_zone NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("filestack")
private:
    QRectF m_zone;
    double m_strength = 1;
};

class TopBandItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double depth MEMBER m_height NOTIFY changed)
    QM_CARD_ART_TAG("topband")
private:
    double m_strength = 1, m_height = 0.22;
};

class CornerGlowItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF corner MEMBER m_corner NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double reach MEMBER m_reach NOTIFY changed)
    Q_PROPERTY(bool edge MEMBER m_edge NOTIFY changed)
    Q_PROPERTY(bool facets MEMBER m_facets NOTIFY changed)
    Q_PROPERTY(double cornerRadius MEMBER m_radius NOTIFY changed)
    QM_CARD_ART_TAG("corner")
private:
    QPointF m_corner{1, 0};
    double m_strength = 1, m_reach = 0.9, m_radius = 22;
    bool m_edge = true, m_facets = false;
};

class CrescentItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double diameter MEMBER m_diameter NOTIFY changed)
    Q_PROPERTY(double litShare MEMBER m_share NOTIFY changed)
    Q_PROPERTY(bool trailing MEMBER m_trailing NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("crescent")
private:
    double m_diameter = 40, m_share = 0.5, m_strength = 1;
    bool m_trailing = true;
};

class DayTimelineItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<double> files MEMBER m_files NOTIFY changed)
    Q_PROPERTY(QList<double> dayBytes MEMBER m_bytes NOTIFY changed)
    Q_PROPERTY(int window MEMBER m_window NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("daytimeline")
private:
    QList<double> m_files, m_bytes;
    int m_window = 7;
    double m_strength = 1;
};

class DiscItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double diameter MEMBER m_diameter NOTIFY changed)
    Q_PROPERTY(double tilt MEMBER m_tilt NOTIFY changed)
    Q_PROPERTY(double litShare MEMBER m_share NOTIFY changed)
    Q_PROPERTY(QString label MEMBER m_label NOTIFY changed)
    Q_PROPERTY(double sinking MEMBER m_sinking NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("disc")
protected:
    QVariant extra() const override { return m_label.isEmpty() ? QVariant() : QVariant(m_label); }
private:
    double m_diameter = 40, m_tilt = 0.5, m_share = 0, m_sinking = 0, m_strength = 1;
    QString m_label;
};

class HorizonItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double crown MEMBER m_crown NOTIFY changed)
    Q_PROPERTY(double radiusFactor MEMBER m_radius NOTIFY changed) // Infinity: flat
    Q_PROPERTY(double rimStrength MEMBER m_rim NOTIFY changed)
    Q_PROPERTY(double glowHeight MEMBER m_glow NOTIFY changed)
    Q_PROPERTY(double cometX MEMBER m_comet NOTIFY changed) // negative or NaN: no comet
    Q_PROPERTY(bool ground MEMBER m_ground NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    QM_CARD_ART_TAG("horizon")
private:
    double m_crown = 0.3, m_radius = 1.6, m_rim = 1, m_glow = 0.3, m_comet = -1, m_strength = 1;
    bool m_ground = true;
};

class OrbChainItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count MEMBER m_count NOTIFY changed)
    Q_PROPERTY(double diameter MEMBER m_diameter NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    // Centre to centre: the orbs spread over the chain's width (the item less 0.7 diameters of glow on
    // either side), 0.6 to 1.45 diameters apart.
    Q_PROPERTY(double pitch READ pitch NOTIFY changed)
    QM_CARD_ART_TAG("orbchain")
public:
    double pitch() const;
private:
    int m_count = 0;
    double m_diameter = 18, m_strength = 1;
};

class CardPictureItem : public CardArtCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QRectF rect MEMBER m_rect NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    QM_CARD_ART_TAG("cardpicture")
public:
    bool available() const;
protected:
    QVariant extra() const override { return m_name; }
private:
    QString m_name;
    QRectF m_rect;
    double m_strength = 1;
};

#undef QM_CARD_ART_TAG

} // namespace qm
