/*
 * Turns a duplicate scan's published progress into the figures and texts a progress view binds to.
 * The getters read the scanner afresh at each call, so nothing is cached here; the scanner's
 * progressChanged is passed on as changed, which makes bindings read again. The static overloads
 * hold the arithmetic and the wording and work on plain values, without a scanner.
 */
#include "DuplicateScanProgressModel.h"
#include "Core/DuplicateCard/DuplicateCardPlan.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

namespace {

// The context is fixed here and is not the class name, so tr() would look these texts up in
// another place.
QString duplicateScanProgressText(const char* text)
{
    return QCoreApplication::translate("DuplicateScanProgress", text);
}

} // namespace

DuplicateScanProgressModel::DuplicateScanProgressModel(QObject* parent)
    : DuplicateScanProgressModel(DuplicateScanner::shared(), parent)
{
}

DuplicateScanProgressModel::DuplicateScanProgressModel(DuplicateScanner& scanner, QObject* parent)
    : QObject(parent), m_scanner(scanner)
{
    connect(&m_scanner, &DuplicateScanner::progressChanged, this, &DuplicateScanProgressModel::changed);
}

int DuplicateScanProgressModel::stage() const { return int(m_scanner.progress().stage); }

double DuplicateScanProgressModel::fraction() const
{
    const DuplicateProgress& p = m_scanner.progress();
    return fraction(p.done, p.total);
}

double DuplicateScanProgressModel::fraction(qint64 done, qint64 total)
{
    // A total below 1 gives 0 without dividing. 3 of 4 gives 0.75, and 5 of 4 is held at 1.
    return total < 1 ? 0.0 : std::clamp(double(done) / double(total), 0.0, 1.0);
}

QString DuplicateScanProgressModel::stageLine() const { return DuplicateCardPlan::stageMessage(m_scanner.progress().stage); }

QString DuplicateScanProgressModel::counterLine() const
{
    const DuplicateProgress& p = m_scanner.progress();
    return counterLine(p.done, p.total, ByteFormat::string(p.bytesRead));
}

// The three-argument arg() fills its places in one pass, so a percent sign inside an inserted text
// is not taken for a place.
QString DuplicateScanProgressModel::counterLine(qint64 done, qint64 total, const QString& bytesRead)
{
    // Plain integers, without grouping: the counter changes many times a second and must not jump.
    return countText(total, duplicateScanProgressText("%1 of %2 file · %3 read"),
                     duplicateScanProgressText("%1 of %2 files · %3 read"))
        .arg(QString::number(done), QString::number(total), bytesRead);
}

QString DuplicateScanProgressModel::fileLine() const
{
    const auto& name = m_scanner.progress().currentName;
    // An unset name and an empty one are treated alike.
    return name && !name->isEmpty() ? *name : QStringLiteral(" ");
}

int DuplicateScanProgressModel::groupsFound() const { return int(m_scanner.progress().groupsFound); }

QString DuplicateScanProgressModel::groupsLine() const
{
    return groupsLine(groupsFound());
}

QString DuplicateScanProgressModel::groupsLine(qint64 groups)
{
    return countText(groups, duplicateScanProgressText("%n group so far"), duplicateScanProgressText("%n groups so far"));
}

void DuplicateScanProgressModel::stop() { m_scanner.cancel(); }

} // namespace qm

#include "moc_DuplicateScanProgressModel.cpp"
