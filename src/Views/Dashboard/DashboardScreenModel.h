#pragma once

// The dashboard screen's side in C++: which pieces the grid shows (the hero, plus the shown cards
// the snapshot does not mark absent), the time range kept in step with the setting both ways, the top
// bar's state (reindex ring, disk pill, jump menu rows, Ctrl+1...5), and the reaction to a jump
// request: scroll to the piece (after 0.09 s when it was just made visible or a tile is carried), then
// light it 0.32 s later. The timed steps belong to this object and end with it; a request posted just
// before the screen existed is taken when it appears. Main thread; nothing here fails.

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DuplicateReveal;

class DashboardScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList visiblePieces READ visiblePieces NOTIFY piecesChanged)
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanChanged)
    Q_PROPERTY(bool firstScan READ firstScan NOTIFY scanChanged)
    Q_PROPERTY(QString scanCountText READ scanCountText NOTIFY scanChanged)
    Q_PROPERTY(QString scanningPath READ scanningPath NOTIFY scanChanged)
    Q_PROPERTY(double reindexFraction READ reindexFraction NOTIFY scanChanged)   // -1: not measurable
    Q_PROPERTY(QString reindexHelp READ reindexHelp NOTIFY scanChanged)
    Q_PROPERTY(QString lastIndexedLabel READ lastIndexedLabel NOTIFY scanChanged)
    Q_PROPERTY(QStringList blockedFolders READ blockedFolders NOTIFY scanChanged)
    Q_PROPERTY(QString diskName READ diskName NOTIFY diskChanged)
    Q_PROPERTY(bool diskIsBoot READ diskIsBoot NOTIFY diskChanged)
    Q_PROPERTY(QString diskFilesText READ diskFilesText NOTIFY diskChanged)
    Q_PROPERTY(double diskUsed READ diskUsed NOTIFY diskChanged)   // 0...1
    Q_PROPERTY(QString diskHelp READ diskHelp NOTIFY diskChanged)
    Q_PROPERTY(QVariantList volumeChoices READ volumeChoices NOTIFY diskChanged)
    Q_PROPERTY(bool duplicatesBusy READ duplicatesBusy NOTIFY duplicatesChanged)
    // Per piece key: its title, its list symbol and its headline figure.
    Q_PROPERTY(QVariantMap titles READ titles CONSTANT)
    Q_PROPERTY(QVariantMap symbols READ symbols CONSTANT)
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    // The duplicates reveal: the lift over the screen ("none", "up", "leaving") and the card's frame in
    // the grid, which the lifted copy takes its size from.
    Q_PROPERTY(QString lift READ lift NOTIFY liftChanged)
    Q_PROPERTY(QRectF duplicatesFrame READ duplicatesFrame WRITE setDuplicatesFrame NOTIFY duplicatesFrameChanged)
    // False for a second grid of the same cards (the tray panel): it leaves jump requests and scan
    // announcements to the main window's screen.
    Q_PROPERTY(bool takesRequests MEMBER m_takesRequests NOTIFY takesRequestsChanged)

public:
    explicit DashboardScreenModel(QObject* parent = nullptr);
    ~DashboardScreenModel() override;

    QStringList visiblePieces() const { return m_pieces; }
    int range() const { return m_range; }
    void setRange(int days);
    bool isScanning() const;
    bool firstScan() const;
    QString scanCountText() const;
    QString scanningPath() const;
    double reindexFraction() const;
    QString reindexHelp() const;
    QString lastIndexedLabel() const;
    QStringList blockedFolders() const;
    QString diskName() const;
    bool diskIsBoot() const;
    QString diskFilesText() const;
    double diskUsed() const;
    QString diskHelp() const;
    QVariantList volumeChoices() const;
    bool duplicatesBusy() const;
    QVariantMap titles() const;
    QVariantMap symbols() const;
    QVariantMap figures() const;
    QString lift() const;
    QRectF duplicatesFrame() const { return m_duplicatesFrame; }
    void setDuplicatesFrame(const QRectF& frame);
    DuplicateReveal& reveal() { return *m_reveal; }

    // The jump menu: one block per category {label, symbol, hint, entries: [{id, piece, title,
    // symbol, figure, hidden, absent}]}, figures read once for the whole menu.
    Q_INVOKABLE QVariantList jumpSections() const;
    // The menu's choice: an absent card does nothing; a card switched off is switched on first.
    Q_INVOKABLE void jumpTo(const QString& entryId);
    // Ctrl+1...5 (category 0...4): the first shown entry; never switches a card on.
    Q_INVOKABLE void shortcut(int category);
    Q_INVOKABLE void resetLayout();
    Q_INVOKABLE void reindex();
    Q_INVOKABLE void findDuplicates();
    Q_INVOKABLE void back();
    Q_INVOKABLE void selectVolume(const QString& id);
    // A card's right-click menu: [{id, title, symbol, separatorBefore}] as edit mode stands now.
    Q_INVOKABLE QVariantList cardMenu(const QString& key) const;
    // Carries out a menu entry on the dashboard's volume; an entry the card does not offer does nothing.
    Q_INVOKABLE void runCardAction(const QString& key, const QString& id);
    // A click on the dimmed backdrop of the lift.
    Q_INVOKABLE void dismissLift();
    // The lifted card's size for the tile's, and its scale in an overlay `width` wide.
    Q_INVOKABLE QSizeF liftCardSize(QSizeF target) const;
    Q_INVOKABLE double liftScale(double width, double cardWidth) const;

Q_SIGNALS:
    void piecesChanged();
    void rangeChanged();
    void scanChanged();
    void diskChanged();
    void duplicatesChanged();
    void figuresChanged();
    void liftChanged();
    void duplicatesFrameChanged();
    void takesRequestsChanged();
    // Scroll the page so the piece's tile is centred.
    void scrollToPiece(const QString& key);

private:
    void refreshPieces();
    void takeJump();
    void go(const QString& piece);

    QStringList m_pieces;
    int m_range = 30;
    QRectF m_duplicatesFrame;
    DuplicateReveal* m_reveal = nullptr;
    bool m_takesRequests = true;
};

} // namespace qm
