#pragma once

#include "FileRowText.h"
#include "Models/FileItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace qm {

class Browser;
class GitStatus;

// The rows of the folder list and grid: the browser's visible items as a list model. It follows the
// browser by the smallest change it can name: a batch that lands after the last row (or in a few
// places) inserts those rows, an item that leaves removes its row, a patched figure (a size, a child
// count, media facts) or a selection change updates the rows it touches, and anything else (a new
// sort, a new folder, a batch merged all through a sorted list) resets the model once.
//
// The texts a delegate reads are made once per row, the first time a view asks for them, and kept
// until that row changes; no text is made for rows no view has shown. A new git reading updates the
// badge roles of every row at once (one signal). Main thread only; a browser that goes away empties
// the model.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pane's model")
    Q_PROPERTY(int count READ rowCountProperty NOTIFY countChanged)

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        TitleRole,        // media title or display name
        DisplayNameRole,
        DisplayIndexRole,
        KindRole,         // "folder", "audio", ...
        KindColorRole,    // the kind's colour as 0xRRGGBB
        IsDirectoryRole,
        IsPlayableRole,
        ContentTypeRole,
        SubtitleRole,
        CodecRole,
        TypeLabelRole,
        SizeTextRole,
        AddedTextRole,
        ModifiedTextRole,
        BpmTextRole,
        BpmToneRole,      // 0 value, 1 pending, 2 absent
        BpmEstimatedRole,
        BpmChipRole,      // "120 BPM" for the grid, else empty
        DurationTextRole,
        DurationToneRole,
        GridFactsRole,
        SelectedRole,
        FocusedRole,
        ModifiedRole,     // the date itself, for the thumbnail's key
        FileSizeRole,
        IsPackageRole,
        KindValueRole,    // FileKind as an integer
        GitLetterRole,    // the git badge's letter, empty without a state
        GitColorRole,     // its colour as 0xRRGGBB
        GitTipRole,       // "Git: modified"
    };
    Q_ENUM(Role)

    explicit FolderListModel(QObject* parent = nullptr);
    ~FolderListModel() override;

    void setBrowser(Browser* browser);
    Browser* browser() const;
    // Where the rows' git badges come from: the git status given by setDefaultGitStatus() at
    // creation (the gallery's fixture), else the shared one.
    void setGitStatus(GitStatus* git);
    static void setDefaultGitStatus(GitStatus* git);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const FileItem* itemAt(int row) const;
    Q_INVOKABLE int rowOf(const QString& path) const;
    Q_INVOKABLE QString pathAt(int row) const;

    // Resets and structural changes seen so far; lets tests and the benchmark see how the model
    // followed the browser.
    struct Counters {
        int resets = 0;
        int inserts = 0; // insert runs signalled
        int removes = 0; // remove runs signalled
        int patches = 0; // rows updated in place
    };
    const Counters& counters() const { return m_counters; }

    // The kind colour of the folder view (0xRRGGBB).
    static int kindColor(FileKind kind);

Q_SIGNALS:
    void countChanged();

private:
    struct Texts {
        QString subtitle, typeLabel, size, added, modified, gridFacts, bpmChip;
        FileRowText::Cell bpm, duration;
    };

    int rowCountProperty() const { return int(m_rows.size()); }
    void follow();
    bool tryPatch(const QList<FileItem>& next);
    bool tryInsert(const QList<FileItem>& next);
    bool tryRemove(const QList<FileItem>& next);
    void refreshKeptRows(const QList<FileItem>& next);
    void reset(const QList<FileItem>& next);
    void followSelection();
    const Texts& texts(int row) const;
    void emitRows(const QList<int>& rows, const QList<int>& roles);
    void followGit();

    QPointer<Browser> m_browser;
    QList<FileItem> m_rows;
    mutable std::vector<std::optional<Texts>> m_texts;
    QSet<QString> m_selected;
    std::optional<QString> m_focused;
    bool m_deepShown = false;
    Counters m_counters;
    QList<QMetaObject::Connection> m_connections;
    QPointer<GitStatus> m_git;
    QMetaObject::Connection m_gitConnection;
};

} // namespace qm
