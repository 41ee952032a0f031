#pragma once

// What the Dashboard, Storage Intelligence and Performance panes show and do, kept apart from their
// QML:
// - `AnalysisPaneChoices`: the pure rules (the order of the card rows, the extension list typed as
//   one line, the offered values, the scan's rest by intensity);
// - `DashboardPaneModel`, `IntelligencePaneModel`, `PerformancePaneModel`: one per shown pane; each
//   reads the shared settings object, the index's published snapshot and dashboard, and writes
//   through the settings object (which stores the key and runs the setting's side effects).
//
// Main thread only. Nothing here fails: without an index the figures read zero or "Not measured
// yet"; the kept artwork's size is measured on the thumbnail store's own worker and handed back
// through the model's mailbox, so an answer that arrives after the pane went away is dropped.

#include "Core/Settings/SettingEnums.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qm {

class Mailbox;
class StorageIndex;

namespace AnalysisPaneChoices {

// The card rows: the stored switched-on cards in their stored order (names of no card skipped, each
// card once), then every other card in the fixed order. A card shown for a while though switched off
// is an off card here.
QList<DashboardCard> orderedCards(const QStringList& dashboardCards);
// Every card's raw value in the fixed order ("Show every card in the default order").
QStringList everyCard();

// The extension list typed as one line: split at commas, spaces and semicolons, each piece trimmed
// of full stops and spaces, lower-cased, empty pieces dropped; order and repeats kept. A tab or a
// line break is neither a separator nor trimmed.
QStringList extensionList(const QString& text);
// The line a stored list shows as: its entries joined by ", ".
QString extensionText(const QStringList& extensions);

struct Option {
    int value;
    QString label;
};
QList<Option> dashRanges();        // "7 days" 7 … "1 year" 365
QList<Option> staleYears();        // "1 year" 1, "2 years" 2, "5 years" 5
QList<Option> largeFileSizes();    // "%1 GB" over AppSettings::largeFileOptions
QList<Option> downloadAges();      // "%1 days" over AppSettings::oldDownloadOptions
QList<Option> recordingAges();     // "%1 days" over AppSettings::screenRecordingOptions
std::optional<int> chosenIndex(const QList<Option>& options, int stored);

// The stale threshold's detail: "Currently 1 file, 1.5 MB." or "Currently 1,204 files, 3 GB.",
// the count in the locale's digits and the bytes under the current size units.
QString staleText(qint64 files, qint64 bytes);

// A stepper's next value: `value` moved by `delta`, held within [low, high] (a stored value already
// outside moves toward the range and no further).
int stepped(int value, int delta, int low, int high);

// The scanner's rest between batches in milliseconds: gentle 50, balanced 25, fast 5.
int restMilliseconds(IndexIntensity intensity);

} // namespace AnalysisPaneChoices

class DashboardPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ raw, label, detail, note, on }] in the rows' order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList ranges READ ranges CONSTANT)
    Q_PROPERTY(int rangeIndex READ rangeIndex NOTIFY rangeChanged)

public:
    explicit DashboardPaneModel(QObject* parent = nullptr);
    QVariantList cards() const;
    QVariantList ranges() const;
    int rangeIndex() const;
    Q_INVOKABLE void setCard(const QString& raw, bool on);
    Q_INVOKABLE void showEveryCard();
    Q_INVOKABLE void setRange(int days);

Q_SIGNALS:
    void cardsChanged();
    void rangeChanged();
};

class IntelligencePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString minimumDetail READ minimumDetail NOTIFY settingsChanged)
    Q_PROPERTY(QString minimumLabel READ minimumLabel NOTIFY settingsChanged)
    Q_PROPERTY(QString candidates READ candidates NOTIFY figuresChanged)
    // The line the extension field starts with (the stored list, joined).
    Q_PROPERTY(QString extensionsText READ extensionsText CONSTANT)
    Q_PROPERTY(QVariantList staleOptions READ staleOptions CONSTANT)
    Q_PROPERTY(QVariantList largeOptions READ largeOptions CONSTANT)
    Q_PROPERTY(QVariantList downloadOptions READ downloadOptions CONSTANT)
    Q_PROPERTY(QVariantList recordingOptions READ recordingOptions CONSTANT)
    // The chosen option of each menu, -1 when the stored value is none of them.
    Q_PROPERTY(QVariantMap chosen READ chosen NOTIFY settingsChanged)
    Q_PROPERTY(QString staleDetail READ staleDetail NOTIFY figuresChanged)
    Q_PROPERTY(QString sourcesFootnote READ sourcesFootnote NOTIFY settingsChanged)
    // [{ label, value, confidence ("" for none), note, help }] of the Data sources group.
    Q_PROPERTY(QVariantList sources READ sources NOTIFY figuresChanged)

public:
    explicit IntelligencePaneModel(QObject* parent = nullptr);
    QString minimumDetail() const;
    QString minimumLabel() const;
    QString candidates() const;
    QString extensionsText() const { return m_startText; }
    QVariantList staleOptions() const;
    QVariantList largeOptions() const;
    QVariantList downloadOptions() const;
    QVariantList recordingOptions() const;
    QVariantMap chosen() const;
    QString staleDetail() const;
    QString sourcesFootnote() const;
    QVariantList sources() const;

    Q_INVOKABLE void stepMinimum(int delta);
    // The field's text as typed: stores the list it stands for when that differs from the stored one.
    Q_INVOKABLE void commitExtensions(const QString& text);
    // `setting` is the menu's setting name (staleAfterYears, largeFileGB, oldDownloadDays,
    // screenRecordingDays); only the menu's own values are written.
    Q_INVOKABLE void choose(const QString& setting, int value);
    Q_INVOKABLE void addFolders(const QStringList& chosen);
    Q_INVOKABLE void removeFolder(const QString& path);
    Q_INVOKABLE void clearLastOpened();

Q_SIGNALS:
    void settingsChanged();
    void figuresChanged();

private:
    QPointer<StorageIndex> m_index;
    QString m_startText;
};

class PerformancePaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString keptDetail READ keptDetail NOTIFY keptChanged)
    Q_PROPERTY(qint64 kept READ kept NOTIFY keptChanged)
    Q_PROPERTY(QString intensity READ intensity NOTIFY indexChanged)
    Q_PROPERTY(QString rest READ rest NOTIFY indexChanged)
    Q_PROPERTY(QString indexFileSize READ indexFileSize NOTIFY indexChanged)
    Q_PROPERTY(QString scanning READ scanning NOTIFY indexChanged)

public:
    explicit PerformancePaneModel(QObject* parent = nullptr);
    ~PerformancePaneModel() override;
    // Bytes the kept artwork holds; -1 until measured.
    qint64 kept() const { return m_kept; }
    QString keptDetail() const;
    QString intensity() const;
    QString rest() const;
    QString indexFileSize() const;
    QString scanning() const;

    Q_INVOKABLE void stepConcurrency(int delta);
    // Empties the kept artwork: zero at once, then the size measured again once the emptying ended
    // (a folder that could not be emptied shows what it still holds).
    Q_INVOKABLE void clearKept();

Q_SIGNALS:
    void keptChanged();
    void indexChanged();

private:
    void measure();

    QPointer<StorageIndex> m_index;
    qint64 m_kept = -1;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
