#pragma once

// The disk hero card's deck for QML: one entry per card (the selected volume, its indexed and
// unindexed parts, the startup disk, the other mounted disks while shown) with its place in the stack
// and its face's texts and meter, the external-disks toggle, and the recently modified list's chips,
// rows and fit. Reads the shared storage index and the shared capacity readings (which it keeps told
// of the other disks; they outlive the card). Main thread; nothing fails: a missing reading shows "–".

#include "Core/DiskCards/DiskDeck.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariantMap>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class CapacityReadings;

class DiskDeckModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // The cards' keys in the order of `cards`; changes only when a card comes or goes.
    Q_PROPERTY(QStringList cardKeys READ cardKeys NOTIFY cardKeysChanged)
    Q_PROPERTY(double stackHeight READ stackHeight NOTIFY changed)
    Q_PROPERTY(QString frontKey READ frontKey NOTIFY changed)
    Q_PROPERTY(bool showsOthers READ showsOthers WRITE setShowsOthers NOTIFY changed)
    Q_PROPERTY(bool offersToggle READ offersToggle NOTIFY changed)
    Q_PROPERTY(QString diskTitle READ diskTitle NOTIFY changed)
    // The card's title colour on its accent wash: white, or the dark ink on a light accent.
    Q_PROPERTY(QColor titleInk READ titleInk NOTIFY inkChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(double usedShare READ usedShare NOTIFY changed)
    Q_PROPERTY(QString usedText READ usedText NOTIFY changed)
    Q_PROPERTY(int days READ days WRITE setDays NOTIFY recentChanged)
    Q_PROPERTY(bool showsAll READ showsAll WRITE setShowsAll NOTIFY recentChanged)
    Q_PROPERTY(double room READ room WRITE setRoom NOTIFY recentChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY recentChanged)
    Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY recentChanged)
    // The system card's note (in place of the whole list), the window's summary line, the note shown
    // when the window lists nothing and there is room for a row, and the footnote under the rows.
    Q_PROPERTY(QString recentNote READ recentNote NOTIFY recentChanged)
    Q_PROPERTY(QString recentSummary READ recentSummary NOTIFY recentChanged)
    Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY recentChanged)
    Q_PROPERTY(bool showsEmptyNote READ showsEmptyNote NOTIFY recentChanged)
    Q_PROPERTY(QString footnote READ footnote NOTIFY recentChanged)
    Q_PROPERTY(bool offersMore READ offersMore NOTIFY recentChanged)
    // The card's layout for the size of its tile: {variant, fullDeck, actions, spacing, columnWidth}.
    Q_PROPERTY(QSizeF tileSize READ tileSize WRITE setTileSize NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap layout READ layout NOTIFY layoutChanged)
    // Whether `room` holds the recent list; below it the stacked layout shows the compact summary.
    Q_PROPERTY(bool roomForList READ roomForList NOTIFY recentChanged)
    // The small tile's figure: the used bytes, and "used of " with the total.
    Q_PROPERTY(QString usedBytesText READ usedBytesText NOTIFY changed)
    Q_PROPERTY(QString usedOfText READ usedOfText NOTIFY changed)

public:
    explicit DiskDeckModel(QObject* parent = nullptr);
    ~DiskDeckModel() override;

    QVariantList cards() const;
    QStringList cardKeys() const { return m_keys; }
    double stackHeight() const;
    QString frontKey() const;
    bool showsOthers() const { return m_showsOthers; }
    void setShowsOthers(bool on);
    bool offersToggle() const;
    QString diskTitle() const;
    QString totalText() const;
    QColor titleInk() const;
    double usedShare() const;
    QString usedText() const;
    int days() const { return m_days; }
    void setDays(int days);
    bool showsAll() const { return m_showsAll; }
    void setShowsAll(bool on);
    double room() const { return m_room; }
    void setRoom(double room);
    QVariantList chips() const;
    QVariantList recentRows() const;
    QString recentNote() const;
    QString recentSummary() const;
    QString emptyNote() const;
    bool showsEmptyNote() const;
    QString footnote() const;
    bool offersMore() const;
    QSizeF tileSize() const { return m_tileSize; }
    void setTileSize(QSizeF size);
    QVariantMap layout() const;
    bool roomForList() const { return m_room >= DiskDeck::recentListRoom; }
    QString usedBytesText() const;
    QString usedOfText() const;

    // A click on a card of the stack (by its key).
    Q_INVOKABLE void bringToFront(const QString& key);
    // A click on a recent row: a folder opens in the browser, a single file is revealed.
    Q_INVOKABLE void openRecent(int row);

    DiskDeckInput input() const;

Q_SIGNALS:
    void changed();
    void cardKeysChanged();
    void inkChanged();
    // The recent list's figures (its room, window, expansion, or anything the deck reads).
    void recentChanged();
    void layoutChanged();

private:
    void follow();
    // The window's changed files while the disk or indexed card is in front; none otherwise.
    std::optional<CategoryStat> figures(int days) const;

    CapacityReadings* m_readings;
    QList<DiskCard> m_order = DiskDeckInput{}.order;
    bool m_showsOthers = false;
    bool m_showsAll = false;
    int m_days = 30;
    double m_room = 0;
    QSizeF m_tileSize;
    bool m_otherDisks = false;   // the deck holds another disk's card (the layout shows it whole)
    QStringList m_keys;
};

} // namespace qm
