#pragma once

#include "Core/Settings/SettingEnums.h"
#include "Models/FileKind.h"
#include "Views/Components/FolderCoverModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class Browser;
struct FileCollection;
struct FolderStats;
struct DetectedProject;

// The large block at the top of the folder content: what the pane shows (a folder, the root, the
// favourites, a collection, search results, a kind filter) as a title sized by its length, a symbol,
// an upper-case kicker, the repository chip in a git working copy, the project chip inside a detected
// project, and a stat line summing up the listing. Reads the browser it was made with (ChromeSources),
// the git status the rows read (GitStatus::shared), the collection store and the index's dashboard
// snapshot; renaming a collection goes to the collection store. Main thread only.
class FolderHeaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(int titleSize READ titleSize NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString kicker READ kicker NOTIFY changed)
    Q_PROPERTY(QString statLine READ statLine NOTIFY changed)
    Q_PROPERTY(bool isCollection READ isCollection NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QVariantMap projectChip READ projectChip NOTIFY changed)
    Q_PROPERTY(QVariantMap repositoryChip READ repositoryChip NOTIFY changed)
    // The cover's inputs: the open collection's id (empty when none resolves), the kind filter
    // (-1: none), and what the pane's tint is made from (the collection's or the folder's name; the
    // favourites take the accent's dim colour).
    Q_PROPERTY(QString collectionId READ collectionId NOTIFY changed)
    Q_PROPERTY(QString collectionSymbol READ collectionSymbol NOTIFY changed)
    Q_PROPERTY(int kindFilter READ kindFilter NOTIFY changed)
    Q_PROPERTY(QString tintName READ tintName NOTIFY changed)
    Q_PROPERTY(bool isFavorites READ isFavorites NOTIFY changed)

public:
    // What decides the header, read from the browser (tests build it by hand).
    struct Inputs {
        std::optional<QString> collectionName;   // the active collection, when it resolves
        QString collectionSymbol;
        bool collectionIdSet = false;            // set even when it no longer resolves
        bool isFavorites = false;
        bool hasDeepResults = false;
        std::optional<FileKind> kindFilter;
        QString location;
    };

    explicit FolderHeaderModel(QObject* parent = nullptr);
    FolderHeaderModel(Browser* browser, QObject* parent);

    QString title() const;
    int titleSize() const;
    QString symbol() const;
    QString kicker() const;
    QString statLine() const;
    bool isCollection() const;
    QString note() const;
    // {name, symbol, hex, help, path}; empty when no chip is shown.
    QVariantMap projectChip() const;
    // {branch, count, countColor, help}; empty outside a working copy.
    QVariantMap repositoryChip() const;

    QString collectionId() const;
    QString collectionSymbol() const;
    int kindFilter() const;
    QString tintName() const;
    bool isFavorites() const;
    // Hands the listing's cover candidates to a folder cover (again after each coverCandidatesChanged).
    Q_INVOKABLE void fillCover(qm::FolderCoverModel* cover) const;

    // Renames the shown collection (blank names are refused, an unchanged one is saved again) and
    // lists it anew; true when it went to the store.
    Q_INVOKABLE bool renameCollection(const QString& name);
    // The title's click: asks "Rename Collection" through the window's prompt queue, then renames.
    Q_INVOKABLE void askRename();
    // The collection's cover changed: the open collection is listed anew.
    Q_INVOKABLE void reloadCollection();
    Q_INVOKABLE void openProject();

    static Inputs inputsOf(const Browser& browser);
    static std::optional<FileCollection> resolvedCollection(const Browser& browser);

    static QString heroTitle(const Inputs& in, const QString& rootName);
    static QString heroSymbol(const Inputs& in);
    static QString heroKicker(const Inputs& in);
    static int titleSize(qsizetype characters);
    static QString statLine(const FolderStats& stats, SizeUnits units);
    // The kind filter's chip label ("Audio", "Pictures" ...); none for folder and other.
    static std::optional<QString> kindLabel(FileKind kind);
    // The project holding `location` (not at its own folder); none in the favourites or a collection.
    static std::optional<DetectedProject> projectChipFor(const QList<DetectedProject>& projects, const Inputs& in);
    // The chip's symbol, colour 0xRRGGBB and label by project kind ("video", "audio", "photo",
    // "design", "code").
    static QString projectSymbol(const QString& kind);
    static quint32 projectHex(const QString& kind);
    static QString projectLabel(const QString& kind);
    // The repository chip of a git status: the branch ("…" when unknown), the change count (0: none
    // shown) and the working copy's root as help; empty when `root` is none.
    static QVariantMap repositoryChipFor(const std::optional<QString>& root, const std::optional<QString>& branch,
                                         int changeCount);

Q_SIGNALS:
    void changed();
    void coverCandidatesChanged();

private:
    QPointer<Browser> m_browser;
};

} // namespace qm
