#pragma once

// What the Indexing and Activity & History panes show and do, kept apart from their QML:
// - `IndexPaneChoices`: the pure rules (the offered intervals and retentions, the activity rule
//   switches, how a folder list grows and shrinks, the note under an activity folder);
// - `IndexingPaneModel`: one per shown Indexing pane; its facts are read from the index's published
//   snapshot (sums kept with the snapshot, no walk), its actions go to the shared index and settings;
// - `HistoryPaneModel`: one per shown Activity & History pane; the recorded days of the volume the
//   dashboard shows, read from the history store.
//
// Main thread only. Nothing here fails: without an index (a settings window shown before the main
// window made one) the facts read zero and the actions do nothing; empty chosen paths are skipped.

#include "Core/Index/IndexScope.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qm {

class StorageIndex;

namespace IndexPaneChoices {

struct Option {
    int value;
    QString label;
};

// "1 hour" 1, "6 hours" 6, "12 hours" 12, "1 day" 24, "1 week" 168.
QList<Option> rescanIntervals();
// "30 days" 30, "90 days" 90, "1 year" 365, "400 days" 400.
QList<Option> retentions();
// The option standing for `stored`, or none (a stored value no option names shows no choice).
std::optional<int> chosenIndex(const QList<Option>& options, int stored);

// A rule's switch is on while its raw name is not among the disabled rules.
bool ruleOn(const QStringList& disabled, IndexScope::Rule rule);
// `disabled` without every copy of the rule's name, and with it once at the end when turned off.
QStringList withRule(const QStringList& disabled, IndexScope::Rule rule, bool on);

// `folders` grown by each of `chosen` in order, each normalised, unless the list already holds it
// (its entries compared normalised too, so "/a/b/" and "/a/b" are one); none when nothing is new.
std::optional<QStringList> grown(const QStringList& folders, const QStringList& chosen);
// `folders` without every entry equal to `path`, the others in their order.
QStringList without(const QStringList& folders, const QString& path);

// The rule that already leaves `path` out of activity under `configuration`, or none: a transient
// name first (unless that rule is off), else the activity verdict of the path with no user folders.
std::optional<IndexScope::Rule> activityRule(const QString& path, const IndexScope::Configuration& configuration);
// "Excluded by the rule “<label>”", or none.
std::optional<QString> activityNote(const QString& path, const IndexScope::Configuration& configuration);

} // namespace IndexPaneChoices

class IndexingPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filesIndexed READ filesIndexed NOTIFY factsChanged)
    Q_PROPERTY(QString foldersIndexed READ foldersIndexed NOTIFY factsChanged)
    Q_PROPERTY(QString indexedStorage READ indexedStorage NOTIFY factsChanged)
    Q_PROPERTY(QString lastFullScan READ lastFullScan NOTIFY factsChanged)
    Q_PROPERTY(QString indexFileSize READ indexFileSize NOTIFY factsChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY scanningChanged)
    // [{ value, label }] of the rescan intervals; the index of the stored one, -1 when none is.
    Q_PROPERTY(QVariantList intervals READ intervals CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex NOTIFY settingsChanged)
    // [{ value, label, detail }] of the scan intensities, in case order.
    Q_PROPERTY(QVariantList intensities READ intensities CONSTANT)
    // [{ raw, label, detail, on }] of the built-in activity rules, in rule order.
    Q_PROPERTY(QVariantList rules READ rules NOTIFY settingsChanged)
    // [{ path, note }] of the folders excluded from activity, in list order.
    Q_PROPERTY(QVariantList activityFolders READ activityFolders NOTIFY settingsChanged)

public:
    explicit IndexingPaneModel(QObject* parent = nullptr);

    QString filesIndexed() const;
    QString foldersIndexed() const;
    QString indexedStorage() const;
    QString lastFullScan() const;
    QString indexFileSize() const;
    bool scanning() const;
    QString progressText() const;
    QVariantList intervals() const;
    int intervalIndex() const;
    QVariantList intensities() const;
    QVariantList rules() const;
    QVariantList activityFolders() const;

    // A full scan of the index's roots, unless one runs: quick repeated presses start one scan.
    Q_INVOKABLE void rescan();
    // Deletes the index's own file and empties its figures; starts no scan.
    Q_INVOKABLE void clearIndex();
    Q_INVOKABLE void setInterval(int hours);
    Q_INVOKABLE void setRule(const QString& raw, bool on);
    Q_INVOKABLE void addExcluded(const QStringList& chosen);
    Q_INVOKABLE void removeExcluded(const QString& path);
    Q_INVOKABLE void addActivityFolders(const QStringList& chosen);
    Q_INVOKABLE void removeActivityFolder(const QString& path);

Q_SIGNALS:
    void factsChanged();
    void scanningChanged();
    void settingsChanged();

private:
    QPointer<StorageIndex> m_index;
};

class HistoryPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString daysRecorded READ daysRecorded NOTIFY factsChanged)
    Q_PROPERTY(QString span READ span NOTIFY factsChanged)
    Q_PROPERTY(QString earliestReading READ earliestReading NOTIFY factsChanged)
    Q_PROPERTY(QString fileSize READ fileSize NOTIFY factsChanged)
    Q_PROPERTY(QVariantList retentions READ retentions CONSTANT)
    Q_PROPERTY(int retentionIndex READ retentionIndex NOTIFY retentionChanged)

public:
    explicit HistoryPaneModel(QObject* parent = nullptr);

    QString daysRecorded() const;
    QString span() const;
    QString earliestReading() const;
    QString fileSize() const;
    QVariantList retentions() const;
    int retentionIndex() const;

    Q_INVOKABLE void setRetention(int days);
    // Forgets every recorded day (the store deletes its own files); the retention stays.
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void factsChanged();
    void retentionChanged();

private:
    QString volume() const;
};

} // namespace qm
