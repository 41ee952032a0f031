#pragma once

// The dashboard cards around the disk hero for QML: insights, file age, activity and time of day,
// read from the published dashboard snapshot and the settings (range, clock), with their layouts
// (rows that fit, week bands, axis labels) from src/Core/DiskCards. Texts are plain; a file or folder
// name is never read as markup. Main thread; an empty snapshot gives the cards' empty forms.

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DiskCardsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList insights READ insights NOTIFY changed)
    Q_PROPERTY(QVariantList ageRows READ ageRows NOTIFY changed)
    Q_PROPERTY(bool ageKnown READ ageKnown NOTIFY changed)
    Q_PROPERTY(QString ageFigure READ ageFigure NOTIFY changed)
    Q_PROPERTY(QString ageCaption READ ageCaption NOTIFY changed)
    // "Of 31 GB of your own files, by the date they last changed." ("" without rows or own bytes).
    Q_PROPERTY(QString ageSubtitle READ ageSubtitle NOTIFY changed)
    // The share of the own bytes written this week (today and earlier this week): "6% written this week".
    Q_PROPERTY(QString ageMini READ ageMini NOTIFY changed)
    Q_PROPERTY(QVariantMap activity READ activity NOTIFY changed)
    Q_PROPERTY(QVariantMap hourly READ hourly NOTIFY changed)
    // The not-opened row of the file age card: {title, line, bytes, count, list} (count 0: not
    // pressable).
    Q_PROPERTY(QVariantMap notOpened READ notOpened NOTIFY changed)
    // The breakdown of the selected disk's indexed bytes by kind: {totalBytes, totalText, filesCaption,
    // miniLabel, hasChange, hasTrend, categories: [{id, label, symbol, hex, bytes, count, countText,
    // sizeText, shareText, help, trend, trendLast, sparkline, change, changeBytes, changePercent,
    // changeHelp}]}, largest first.
    Q_PROPERTY(QVariantMap breakdown READ breakdown NOTIFY changed)

public:
    explicit DiskCardsModel(QObject* parent = nullptr);

    QVariantList insights() const;
    QVariantList ageRows() const;
    bool ageKnown() const;
    QString ageFigure() const;
    QString ageCaption() const;
    QString ageSubtitle() const;
    QString ageMini() const;
    // {days, points, busiest, busiestCount, peak, total, totalText, caption, split, mini, busiestList,
    //  heatCounts, offset, empty, accessible}
    QVariantMap activity() const;
    // {counts, busiest, total, hasEnough, pill, figure, hours: [{title, detail, value}], emptyText,
    //  twelveHour, average}
    QVariantMap hourly() const;
    QVariantMap notOpened() const;
    QVariantMap breakdown() const;

    // Layouts for the card's size: see CardLayouts / ActivityCard.
    Q_INVOKABLE QVariantMap insightsPlan(const QString& variant, double w, double h) const;
    // The detail line of insight `number` (1...5) on rows that are wide / show evidence.
    Q_INVOKABLE QString insightDetail(int number, bool wideRows, bool evidence) const;
    Q_INVOKABLE QVariantMap agePlan(double w, double h) const;
    Q_INVOKABLE QVariantMap breakdownPlan(int kinds, double w, double h) const;
    // The breakdown's share text ("<1%" below half a percent) and the mini bar's segment widths.
    Q_INVOKABLE QString shareText(double bytes, double total) const;
    // The activity headline's row for the room it has: {split, side} (see ActivityCard::headlineForm).
    Q_INVOKABLE QVariantMap headlineForm(bool small, double tileWidth, bool hasSplit, double available, double figure,
                                         double split, double side) const;
    Q_INVOKABLE QVariantList miniWidths(const QVariantList& bytes, double width) const;
    // {bands: [{first, end, leading}], columns, side}: the heat map of `activity` (a value of the
    // property of that name, passed so a binding follows it) fitted to w × h.
    Q_INVOKABLE QVariantMap weekGrid(const QVariantMap& activity, double w, double h) const;
    Q_INVOKABLE QString hourTooltip(int hour) const;
    // One heat-map band of the range's days [first, end): {marks: [{column, label}], weekdays, fontSize,
    // height}; the day under the pointer in it (an index into the range's days, -1: none); a day's
    // tooltip {title, value, detail}.
    Q_INVOKABLE QVariantMap band(int first, int end, int leading, double side) const;
    Q_INVOKABLE int bandDayAt(int first, int end, int leading, double side, double x, double y) const;
    Q_INVOKABLE QVariantMap dayTooltip(int index) const;
    // An insight row pressed (its number, 1...5): a card target shows the card if hidden and scrolls to
    // it, the Trash opens in the browser; a list answers "health.<target>", the list its popover
    // shows; "" when the press did its work or nothing.
    Q_INVOKABLE QString pressInsight(int number) const;
    // A file age row: the files of that range.
    Q_INVOKABLE void showAge(const QString& bucket) const;

Q_SIGNALS:
    void changed();
};

} // namespace qm
