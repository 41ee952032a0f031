#pragma once

// What the scan progress view shows of a running duplicate scan: the stage (0 sizing, 1 sampling,
// 2 comparing), the ring's fraction of the stage, the stage line, the counter line, the name being
// read and the groups found so far; and Stop, which cancels the scan through the scanner's one
// cancel. Both the dashboard's card and the review's running view read the scanner through this,
// so they show the same figures and stop the same way. It keeps nothing: it follows the scanner's
// published progress.
//
// Main thread only; never fails (no scanner progress yet reads as an empty sizing stage).

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DuplicateScanner;

class DuplicateScanProgressModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString stageLine READ stageLine NOTIFY changed)
    Q_PROPERTY(QString counterLine READ counterLine NOTIFY changed)
    Q_PROPERTY(QString fileLine READ fileLine NOTIFY changed)
    Q_PROPERTY(int groupsFound READ groupsFound NOTIFY changed)
    Q_PROPERTY(QString groupsLine READ groupsLine NOTIFY changed)

public:
    // Over the shared scanner (as QML makes it).
    explicit DuplicateScanProgressModel(QObject* parent = nullptr);
    // Over a given scanner, which must outlive this model.
    explicit DuplicateScanProgressModel(DuplicateScanner& scanner, QObject* parent = nullptr);

    int stage() const;
    // The stage's share done: 0 when there is nothing to handle yet, else done / total, at most 1.
    double fraction() const;
    static double fraction(qint64 done, qint64 total);
    QString stageLine() const;
    // "<done> of <total> files · <bytes> read", counts as plain integers.
    QString counterLine() const;
    // The name being read, or one space so the line keeps its height.
    QString fileLine() const;
    int groupsFound() const;
    QString groupsLine() const;
    // "1 group so far", "2 groups so far".
    static QString groupsLine(qint64 groups);
    // The noun follows the total ("0 of 1 file · 5 MB read"); the numbers are not grouped.
    static QString counterLine(qint64 done, qint64 total, const QString& bytesRead);

    Q_INVOKABLE void stop();

Q_SIGNALS:
    void changed();

private:
    DuplicateScanner& m_scanner;
};

} // namespace qm
