#pragma once

// The "Growing fastest" card's model: the figure of the dashboard's range from the storage index's
// current snapshot (an empty one when the snapshot has none), turned through Core/Growth's
// GrowingFastest into what the card's QML shows: the big figure and its facts, the folder rows with
// their open state (view state, fresh with each card, never stored), the panel's daily lines, the
// layout plan and the backdrop's inputs. The reveal actions go through DashboardActions (a vanished
// path beeps). Main thread; no failure path: a missing figure is the card's empty state.

#include "Core/Growth/GrowingFastest.h"

#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class GrowingFastestCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Days of the range: 7, 30, 90 or 365 (others read as 30).
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString figureValue READ figureValue NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QStringList facts READ facts NOTIFY changed)
    Q_PROPERTY(QString confidence READ confidence NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool hasPanelData READ hasPanelData NOTIFY changed)
    Q_PROPERTY(QVariantList growth READ growth NOTIFY changed)
    Q_PROPERTY(double rim READ rim NOTIFY changed)
    // The card picture's size; empty when the program has no picture for the card.
    Q_PROPERTY(QSizeF pictureSize READ pictureSize CONSTANT)
    // [{path, name, number, detail, value, tooltip, lit, files: [{path, name, value, kind}], note}]
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The paths of the open rows: opening one changes this alone, so the list keeps its rows.
    Q_PROPERTY(QStringList expanded READ expanded NOTIFY expandedChanged)

public:
    explicit GrowingFastestCardModel(QObject* parent = nullptr);

    int range() const { return m_range; }
    void setRange(int days);
    bool empty() const;
    QString figureValue() const;
    QString caption() const;
    QStringList facts() const;
    QString confidence() const;
    QString emptyText() const;
    bool hasPanelData() const;
    QVariantList growth() const;
    double rim() const;
    QSizeF pictureSize() const;
    QVariantList rows() const;
    QStringList expanded() const { return QStringList(m_expanded.cbegin(), m_expanded.cend()); }

    // The plan for a tile (0 × 0: outside a grid): {variant, figureHeight (-1: none), beams,
    // beamCount, panelLines, panelHeight, picture (a rect, or undefined), figureMaxWidth, compact}.
    Q_INVOKABLE QVariantMap plan(double tileWidth, double tileHeight) const;
    // {rows, height} of the list for a height.
    Q_INVOKABLE QVariantMap fit(double height) const;
    // The panel's columns: [{name, values, value}], at most `lines`.
    Q_INVOKABLE QVariantList panel(int lines) const;
    Q_INVOKABLE void toggle(const QString& path);
    Q_INVOKABLE bool isExpanded(const QString& path) const { return m_expanded.contains(path); }
    Q_INVOKABLE void revealFolder(const QString& path);
    Q_INVOKABLE void reveal(const QString& path);

Q_SIGNALS:
    void changed();
    void expandedChanged();

private:
    GrowingFastestFigure current() const;

    int m_range = 30;
    QSet<QString> m_expanded;
};

} // namespace qm
