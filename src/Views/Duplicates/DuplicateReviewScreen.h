#pragma once

// The full-window duplicates review behind DuplicatesPane.qml: its phase (idle, running, clean, found),
// the one floor the candidates were filtered by, the toolbar (search, order, expand and collapse all,
// find or stop), the hero and kind chips, the footer, the action bar, the notice, the checked move to
// the Trash with its confirmation, the keys of the list and the inspector of one copy. Marks, search,
// filter, order, expansion and focus live in the shared review model, so they outlive the screen;
// the notice, the check and the open dialog are the screen's own.
//
// Main thread only. Disk checks run inside the review; the inspector reads one file record when a copy
// is shown. Every text that names a file is handed to the view as plain text.

#include "Views/Duplicates/DuplicateGroupsModel.h"
#include "Views/Duplicates/DuplicateScanProgressModel.h"
#include "Views/Duplicates/DuplicateTrashFlow.h"
#include "Models/FileItem.h"
#include "Models/MediaInfo.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace qm {

class DuplicateReview;
class DuplicateScanner;
class FileOperationQueue;

class DuplicateReviewScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString floorText READ floorText NOTIFY changed)
    Q_PROPERTY(bool canFind READ canFind NOTIFY changed)
    Q_PROPERTY(QString findTitle READ findTitle NOTIFY changed)
    Q_PROPERTY(QString idleMessage READ idleMessage NOTIFY changed)
    // The running view's figures and Stop, read the way the dashboard's card reads them.
    Q_PROPERTY(QObject* progress READ progress CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY changed)
    Q_PROPERTY(QStringList footer READ footer NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY changed)
    Q_PROPERTY(QStringList sortTitles READ sortTitles CONSTANT)
    Q_PROPERTY(int markedCount READ markedCount NOTIFY changed)
    Q_PROPERTY(QVariantMap actionBar READ actionBar NOTIFY changed)
    Q_PROPERTY(QVariantMap notice READ notice NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
    Q_PROPERTY(bool inspecting READ inspecting NOTIFY changed)
    Q_PROPERTY(QVariantMap inspector READ inspector NOTIFY changed)
    Q_PROPERTY(QString inspectedGroup READ inspectedGroup NOTIFY changed)
    Q_PROPERTY(QObject* groups READ groups CONSTANT)

public:
    // What the screen reaches outside the review; tests give their own.
    struct Environment {
        DuplicateReview* review = nullptr;
        DuplicateScanner* scanner = nullptr;
        FileOperationQueue* queue = nullptr;
        std::function<qint64()> floorNow;                       // the floor a scan started now applies
        std::function<qint64()> sizableFiles;                   // index files at or above the floor
        // Calls `changed` (received by `context`) whenever what the index holds may have changed.
        std::function<void(QObject* context, std::function<void()> changed)> followIndex;
        std::function<QStringList()> blockedFolders;
        std::function<std::optional<QString>()> lastScan;       // the remembered scan, as a sentence
        std::function<void()> leave;                             // out of the review
        std::function<void(const QString&)> reveal;              // the file selected in its folder
        std::function<bool(const QString&)> preview;             // false: the file is gone
        std::function<void()> startScan;                         // a scan of the index's candidates
        // The media facts of an audio or video copy, answered later on the main thread.
        std::function<void(const QString& path, FileKind kind, std::function<void(std::optional<MediaInfo>)> done)>
            probeMedia;
        static Environment standard();
    };

    explicit DuplicateReviewScreen(QObject* parent = nullptr);
    DuplicateReviewScreen(Environment environment, QObject* parent);
    ~DuplicateReviewScreen() override;

    QString phase() const;
    qint64 floorBytes() const;
    QString floorText() const;
    bool canFind() const;
    QString findTitle() const;
    QString idleMessage() const;
    DuplicateScanProgressModel* progress() { return &m_progress; }
    QString emptyMessage() const;
    // The texts that carry a count, each with its noun (and verb) in the right number.
    static QString groupsText(qint64 groups);                                  // "1 group"
    static QString emptyMessage(qint64 candidates, const QString& floor);      // "…compared 1 file of…"
    static QString comparedLine(qint64 candidates, const QString& floor);      // "Compared 1 file of…"
    static QString showingLine(qint64 shown, qint64 all);                      // "Showing 1 of 1 group."
    static QString blockedText(qint64 folders);                                // "1 folder was closed…"
    static QString markedText(qint64 marked);                                  // "1 copy marked"
    static QString heroName(const QString& bytes, qint64 groups, qint64 extra); // "… · 1 group · 1 extra copy"
    QVariantMap hero() const;
    QVariantList chips() const;
    QString blockedText() const;
    QStringList footer() const;
    QString search() const;
    void setSearch(const QString& text);
    int sortIndex() const;
    void setSortIndex(int index);
    QStringList sortTitles() const;
    int markedCount() const;
    QVariantMap actionBar() const;
    QVariantMap notice() const;
    bool confirming() const { return m_flow.confirming().has_value(); }
    QString confirmTitle() const { return m_flow.title(); }
    QString confirmMessage() const { return m_flow.message(); }
    bool inspecting() const { return m_inspecting.has_value(); }
    QVariantMap inspector() const;
    QString inspectedGroup() const { return m_inspecting ? m_inspecting->group : QString(); }
    QObject* groups() { return &m_groups; }
    DuplicateTrashFlow& flow() { return m_flow; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void findDuplicates();
    Q_INVOKABLE void stopScan();
    Q_INVOKABLE void back();
    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    Q_INVOKABLE void chooseChip(int kind);   // -1: "All"
    Q_INVOKABLE void selectDuplicates();
    Q_INVOKABLE void toggleGroup(const QString& id);
    Q_INVOKABLE void groupMenuMark(const QString& id);
    Q_INVOKABLE bool toggleCopy(const QString& id, const QString& path);
    // A single click on a copy line: its mark toggles once the desktop's double-click interval has
    // passed without a second click (held here, so a list that rebuilds its rows meanwhile loses
    // nothing); a click on another copy first settles the one waiting.
    Q_INVOKABLE void clickCopy(const QString& id, const QString& path);
    Q_INVOKABLE void inspect(const QString& id, const QString& path);
    Q_INVOKABLE void closeInspector();
    Q_INVOKABLE void toggleInspectedMark();
    Q_INVOKABLE void reveal(const QString& path);
    Q_INVOKABLE void preview(const QString& path);
    Q_INVOKABLE void clearMarks();
    Q_INVOKABLE void beginTrash();
    Q_INVOKABLE void confirmTrash();
    Q_INVOKABLE void cancelTrash();
    Q_INVOKABLE void dismissNotice();
    // A key of the list: returns whether it was taken (false lets it travel on).
    Q_INVOKABLE bool key(int key, bool autoRepeat);
    // The list's row of a group, for scrolling; -1 when not shown.
    Q_INVOKABLE int rowOf(const QString& id) const { return m_groups.indexOf(id); }

Q_SIGNALS:
    void changed();
    void scrollTo(int row);

private:
    void move(int step);
    void jobsMoved();
    const DuplicateRow* inspectedRow() const;

    Environment m_env;
    DuplicateReview& m_review;
    DuplicateGroupsModel m_groups;
    DuplicateTrashFlow m_flow;
    DuplicateScanProgressModel m_progress;
    struct Inspection {
        QString group;
        QString path;
        std::optional<FileItem> item;   // read once per copy shown
        std::optional<MediaInfo> media; // probed once per audio or video copy shown
        std::optional<DuplicateRow> row; // the row as it was, for a group that is gone
    };
    std::optional<Inspection> m_inspecting;
    QTimer m_click;
    QString m_clickGroup, m_clickPath;
    bool m_wasJobDone = false;
    // The index's count of files at or above the floor, counted again once the index changed.
    mutable std::optional<qint64> m_sizable;
};

} // namespace qm
