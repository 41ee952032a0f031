#pragma once

// The "Projects" card's model: the kind filter and the sort order (view state, fresh with each card),
// and, from the storage index's current snapshot at every question, the rows that fit an area, the
// filter chips, the pane entries and the figure. A row's click opens the project's folder in the
// browser (a vanished folder beeps). Main thread; no projects is the card's empty state.

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class ProjectsCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(QString sortTitle READ sortTitle NOTIFY changed)
    // [{kind, label, active}], "All" first; empty when fewer than two kinds are present.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(double rebuildableShare READ rebuildableShare NOTIFY changed)
    // [{id, name, sizeText, ageText, bytes}] of the shown projects, for the pane chart.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit ProjectsCardModel(QObject* parent = nullptr);

    bool empty() const;
    QString figure() const;
    QString sortTitle() const;
    QVariantList chips() const;
    double rebuildableShare() const;
    QVariantList entries() const;
    // The rows fitted to an area: [{path, name, parent, kind, kindLabel, sizeText, activity, signals,
    // rebuildable, height}].
    Q_INVOKABLE QVariantList rows(double width, double height) const;
    Q_INVOKABLE double panelHeight(const QString& variant, double areaHeight) const;
    // The backdrop's art for a tile `width` wide: {glow, picture (a rect, or undefined without the
    // program's picture), box (the branches' box)}.
    Q_INVOKABLE QVariantMap art(const QString& variant, double width) const;
    Q_INVOKABLE void toggleSort();
    // "" is "All"; the active kind's chip clears the filter.
    Q_INVOKABLE void pick(const QString& kind);
    Q_INVOKABLE void open(const QString& path);

Q_SIGNALS:
    void changed();

private:
    bool m_lastActive = false;
    std::optional<QString> m_filter;
};

} // namespace qm
