#pragma once

// The state of one settings window: the pane shown, the search text and its results, the pane
// list's figures, and the window's presenter (its clearing and reset questions go there, so Escape,
// Return and focus behave as in the main window). One per window, made by SettingsView.qml.
//
// The pane starts as the stored last pane (AppSettings::lastPane), General when that names no pane,
// and only a change of pane writes it back: an unknown stored name stays until a pane is chosen. The
// figures follow the operation queue's history, the index snapshot and its selected volume, the
// history store and the dashboard's cards as they change.
//
// Main thread only; nothing fails (a service not made yet gives no figure).

#include "SettingsBadges.h"
#include "SettingsPane.h"

#include "Core/Window/Presenter.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace qm {

class SettingsWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ raw, label, symbol, page }] in the pane list's order.
    Q_PROPERTY(QVariantList panes READ panes CONSTANT)
    // raw -> the second line of the pane's row (absent: none).
    Q_PROPERTY(QVariantMap badges READ badges NOTIFY badgesChanged)
    Q_PROPERTY(QString pane READ pane WRITE select NOTIFY paneChanged)
    Q_PROPERTY(int paneIndex READ paneIndex NOTIFY paneChanged)
    Q_PROPERTY(QString paneLabel READ paneLabel NOTIFY paneChanged)
    Q_PROPERTY(QString panePage READ panePage NOTIFY paneChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY queryChanged)
    // [{ id, title, detail, paneLabel, pane }] of the search, in catalogue order.
    Q_PROPERTY(QVariantList results READ results NOTIFY queryChanged)
    Q_PROPERTY(QString nothingText READ nothingText NOTIFY queryChanged)
    Q_PROPERTY(QObject* presenter READ presenterObject CONSTANT)

public:
    // The settings window's questions, highest first (the panes that ask them submit by these ids).
    static inline const QString clearIndex = QStringLiteral("clearIndex");
    static inline const QString clearHistory = QStringLiteral("clearHistory");
    static inline const QString resetAll = QStringLiteral("resetAll");
    static const QList<PresentationRequest>& catalogue();

    explicit SettingsWindowModel(QObject* parent = nullptr);

    QVariantList panes() const;
    QVariantMap badges() const { return m_badges; }

    QString pane() const { return SettingsPanes::rawValue(m_pane); }
    int paneIndex() const { return int(m_pane); }
    QString paneLabel() const { return SettingsPanes::label(m_pane); }
    QString panePage() const { return QString::fromLatin1(SettingsPanes::info(m_pane).page); }
    // Shows the pane stored as `raw` and remembers it; an unknown name changes nothing.
    void select(const QString& raw);
    // The pane `delta` rows up (negative) or down the list, stopping at its ends.
    Q_INVOKABLE void step(int delta);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool searching() const;
    QVariantList results() const;
    QString nothingText() const;
    // A result was clicked: its pane is shown, then the search ends.
    Q_INVOKABLE void choose(const QString& entryId);

    Presenter& presenter() { return m_presenter; }
    QObject* presenterObject() { return &m_presenter; }

    // The figures as read now from the shared services.
    static SettingsBadges::Figures currentFigures();

Q_SIGNALS:
    void badgesChanged();
    void paneChanged();
    void queryChanged();

private:
    void refreshBadges();
    void follow();

    SettingsPane m_pane = SettingsPane::general;
    QString m_query;
    QVariantMap m_badges;
    Presenter m_presenter;
};

} // namespace qm
