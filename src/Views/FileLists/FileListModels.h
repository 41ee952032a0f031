#pragma once

// The QML faces of the dashboard's file lists: the "You can free up" card (ReclaimCardModel), the
// file-list sheet (FileListSheetModel, the sheet's state and move of Core/FileLists over the shared
// queue and lists) and the empty-the-Trash sheet (EmptyTrashSheetModel over the shared emptying
// service). Each reads the index's current dashboard snapshot and follows its publications.
// Main thread only; nothing here fails on its own: missing data is an empty state.

#include "Core/Dashboard/FolderNode.h"
#include "Core/FileLists/FileListLoader.h"
#include "Core/FileLists/FileListSheet.h"
#include "Core/Trash/TrashEmptier.h"

#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace qm {

class ReclaimCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The tile's variant ("small" ... "tall") and the height its rows may take. The height tells
    // only the rows (fitChanged): the card's figure sets that height, and a figure that heard of
    // it would be laid out again within its own layout (a binding loop).
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(double mainHeight READ mainHeight WRITE setMainHeight NOTIFY fitChanged)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(bool emptyState READ emptyState NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString confidence READ confidence NOTIFY changed)
    // The rows themselves change only with the figures and with how many fit: a height that moves
    // while the tile is laid out or animated moves the rows' height alone, instead of having the view
    // take a new list of rows (each a map of texts made again) at each step.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY fitChanged)
    Q_PROPERTY(QString sideTitle READ sideTitle NOTIFY changed)
    Q_PROPERTY(QVariantList sideItems READ sideItems NOTIFY changed)
    // The horizon behind the card: its glow height, rim and the strength of the whole art.
    Q_PROPERTY(double glowHeight READ glowHeight NOTIFY changed)
    Q_PROPERTY(double rimStrength READ rimStrength NOTIFY changed)
    Q_PROPERTY(double strength READ strength NOTIFY changed)

public:
    explicit ReclaimCardModel(QObject* parent = nullptr);

    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    double mainHeight() const { return m_mainHeight; }
    void setMainHeight(double height);
    QString figure() const;
    bool emptyState() const;
    QString emptyText() const;
    QString confidence() const;
    QVariantList rows() const;
    double rowHeight() const;
    QString sideTitle() const;
    QVariantList sideItems() const;
    double glowHeight() const;
    double rimStrength() const;
    double strength() const;

    // A row pressed: true when its sheet should open (the duplicates row opens the review or starts
    // a scan instead).
    Q_INVOKABLE bool press(const QString& category);
    // The "Scan" pill starts the duplicate scan.
    Q_INVOKABLE void scan();
    // What "Allow" explains: the folders the index could not read, and how to let it in.
    Q_INVOKABLE QString accessHelp() const { return blockedFoldersHelp(); }
    static QString blockedFoldersHelp();

Q_SIGNALS:
    void changed();
    void fitChanged();   // the rows that fit: after every change and when the height changes
    void rowsChanged();  // after every change and when the number of rows that fit changes

private:
    // How many rows fit now.
    int rowsShown() const;

    QString m_variant = QStringLiteral("large");
    double m_mainHeight = 0;
};

class LargestFilesCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY fitChanged)
    Q_PROPERTY(QSizeF mainSize READ mainSize WRITE setMainSize NOTIFY fitChanged)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY changed)
    Q_PROPERTY(QString figure READ figure NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString confidence READ confidence NOTIFY changed)
    // As on the reclaim card: the rows change with the figures and with which rows fit, not with
    // every step of the main area's size.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY fitChanged)
    Q_PROPERTY(double rowWidth READ rowWidth NOTIFY fitChanged)
    Q_PROPERTY(QString concentration READ concentration NOTIFY changed)
    Q_PROPERTY(QString concentrationHelp READ concentrationHelp NOTIFY changed)
    Q_PROPERTY(double share READ share NOTIFY changed)

public:
    explicit LargestFilesCardModel(QObject* parent = nullptr);

    QString variant() const { return m_variant; }
    void setVariant(const QString& variant);
    QSizeF mainSize() const { return m_size; }
    void setMainSize(QSizeF size);
    bool hasFiles() const;
    QString figure() const;
    QString caption() const;
    QString confidence() const;
    QVariantList rows() const;
    double rowHeight() const;
    double rowWidth() const;
    QString concentration() const;
    QString concentrationHelp() const;
    double share() const;

    // "show", "reveal" or "trash" on the ranked file at `path` (the Trash through the queue, undoable).
    Q_INVOKABLE void act(const QString& path, const QString& action);

Q_SIGNALS:
    // The index's figures changed (and with them the rows).
    void changed();
    // The rows' fit changed: the card's variant or the room its main area has. Kept apart from
    // `changed` so that the figure, whose presence itself resizes the main area, is not re-read
    // while it is being laid out.
    void fitChanged();
    // The rows: after every change, and when the rows that fit or their buttons change.
    void rowsChanged();

private:
    // The rows that fit now and whether they carry buttons.
    std::pair<int, bool> rowsShown() const;

    QString m_variant = QStringLiteral("large");
    QSizeF m_size;
};

class TreemapCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF plotSize READ plotSize WRITE setPlotSize NOTIFY changed)
    Q_PROPERTY(double sideHeight READ sideHeight WRITE setSideHeight NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
    Q_PROPERTY(bool hasChildren READ hasChildren NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderText READ placeholderText NOTIFY changed)
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY changed)
    Q_PROPERTY(QVariantList side READ side NOTIFY changed)
    Q_PROPERTY(QVariantList otherFolders READ otherFolders NOTIFY changed)
    Q_PROPERTY(QString otherTitle READ otherTitle NOTIFY changed)
    Q_PROPERTY(QString otherNote READ otherNote NOTIFY changed)

public:
    explicit TreemapCardModel(QObject* parent = nullptr);

    QSizeF plotSize() const { return m_size; }
    void setPlotSize(QSizeF size);
    double sideHeight() const { return m_sideHeight; }
    void setSideHeight(double height);
    QString path() const;
    bool canGoUp() const;
    bool hasChildren() const;
    QString placeholderTitle() const;
    QString placeholderText() const;
    QVariantList blocks() const;
    QVariantList side() const;
    // The folders of the merged block whose list is open (empty when none is).
    QVariantList otherFolders() const;
    // The open merged block's name, and what it gathers ("Folders under 1% of this level, ...").
    QString otherTitle() const;
    QString otherNote() const;
    // The mini folder bar of the level's first six folders at `width`: [{path, width, opacity}].
    Q_INVOKABLE QVariantList miniBar(double width) const;

    // A block or side row: a merged block opens its list, a folder with subfolders is entered, one
    // without opens in the browser.
    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void back();
    // A folder picked in the merged block's list; closing the list without a pick.
    Q_INVOKABLE void pick(const QString& path);
    Q_INVOKABLE void closeList();

Q_SIGNALS:
    void changed();

private:
    const FolderNode* child(const QString& path) const;

    QSizeF m_size;
    double m_sideHeight = 0;
    std::optional<QString> m_focus;
    std::optional<FolderNode> m_other;
};

class FileListSheetModel : public FileListSheet {
    Q_OBJECT
    QML_ELEMENT
    // The reclaimable row whose list is shown ("oldDownloads" ...): set once by the presenter.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY listChanged)
    // Or a health or kind list ("health.huge", "kind.image"), set once instead of `category`.
    Q_PROPERTY(QString listId READ listId WRITE setListId NOTIFY listChanged)
    Q_PROPERTY(QString title READ title NOTIFY listChanged)
    Q_PROPERTY(QString note READ note NOTIFY listChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The list is being built off the main thread (the sheet shows the one before, or none yet).
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit FileListSheetModel(QObject* parent = nullptr);
    bool loading() const { return m_loader.isLoading(); }

    QString category() const { return m_category; }
    void setCategory(const QString& category);
    QString listId() const { return m_listId; }
    void setListId(const QString& id);
    QString title() const { return list().title; }
    QString note() const { return list().note; }
    QVariantList rows() const;

    // Shows the item in the browser (a folder opens, a file is revealed); false when it is gone.
    Q_INVOKABLE bool show(const QString& path);
    // The window's preview of the file; false when it is gone (the sheet then stays).
    Q_INVOKABLE bool preview(const QString& path);
    Q_INVOKABLE void revealInFileManager(const QString& path);

Q_SIGNALS:
    void listChanged();
    void loadingChanged();

private:
    void reload();
    QString m_category;
    QString m_listId;
    FileListLoader m_loader;
};

class EmptyTrashSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "idle", "confirming", "emptying" or "result".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canEmpty READ canEmpty NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QStringList resultLines READ resultLines NOTIFY changed)

public:
    explicit EmptyTrashSheetModel(QObject* parent = nullptr);
    ~EmptyTrashSheetModel() override;

    QString state() const;
    QString sizeText() const;
    QString countText() const;
    bool canEmpty() const;
    QString question() const;
    QString headline() const;
    QStringList resultLines() const;

    // "Empty Trash…": measures the Trash afresh, then asks.
    Q_INVOKABLE void ask();
    Q_INVOKABLE void cancel();
    // "Empty Trash": removes what the question counted.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void openTrash();

Q_SIGNALS:
    void changed();

private:
    bool m_confirming = false;
    std::optional<TrashContents> m_fresh;
};

} // namespace qm
