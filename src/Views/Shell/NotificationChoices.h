#pragma once

// The rules behind the Notifications pane's controls, kept apart from the controls: which values a
// threshold picker offers, how the watched-folder list grows when folders are chosen and shrinks when
// one is removed. `NotificationChoices` is pure; `NotificationPane` applies the list rules to the one
// settings object (a single write per change, which makes the folder watch follow) and is what the
// pane's QML calls. Main thread only; nothing here fails: empty or unknown paths are simply skipped.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

namespace qm {

namespace NotificationChoices {

// The values a threshold picker offers: `values` as given when it holds `current`, else `values` with
// `current` added in its sorted place (a stored value is never hidden).
QList<int> offered(const QList<int>& values, int current);
// A picker's option label: the digits without grouping separators, then one space and the unit when
// there is one ("10000 MB", "100").
QString optionLabel(int value, const QString& unit);
// `folders` with each of `chosen` appended in order unless an equal text is already there (exact,
// case-sensitive); empty paths are skipped.
QStringList withAdded(const QStringList& folders, const QStringList& chosen);
// `folders` without every entry equal to `path`, the others in their order.
QStringList without(const QStringList& folders, const QString& path);

} // namespace NotificationChoices

class NotificationPane : public QObject {
    Q_OBJECT
    // Whether the notices' notification server answers (as the notices themselves ask it); read
    // anew by recheck(), which the pane calls when it is shown and when its window comes to the front.
    Q_PROPERTY(bool serverAnswers READ serverAnswers NOTIFY serverAnswersChanged)
public:
    explicit NotificationPane(QObject* parent = nullptr);
    bool serverAnswers() const { return m_serverAnswers; }
    Q_INVOKABLE void recheck();
    // [{ value, label }] for a picker, in order; with `keepCurrent` false exactly `values` (a stored
    // value outside them then shows no chosen option).
    Q_INVOKABLE QVariantList options(const QVariantList& values, int current, const QString& unit,
                                     bool keepCurrent = true) const;
    // Appends the chosen folders' paths to the watched folders, one write (none when nothing is new).
    Q_INVOKABLE void addFolders(const QStringList& folders);
    // Removes every entry equal to `path` from the watched folders, one write.
    Q_INVOKABLE void removeFolder(const QString& path);

Q_SIGNALS:
    void serverAnswersChanged();

private:
    bool m_serverAnswers = false;
};

} // namespace qm
