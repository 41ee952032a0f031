#include "DuplicateScanProgressModel.h"
#include "Core/DuplicateCard/DuplicateCardPlan.h"
#include "Core/Duplicates/DuplicateScanner.h"
#include "Core/Format/ByteFormat.h"

#include <QCoreApplication>

#include <algorithm>

namespace qm {

namespace {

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
    return p.total < 1 ? 0.0 : std::min(double(p.done) / double(p.total), 1.0);
}

QString DuplicateScanProgressModel::stageLine() const { return DuplicateCardPlan::stageMessage(m_scanner.progress().stage); }

QString DuplicateScanProgressModel::counterLine() const
{
    const DuplicateProgress& p = m_scanner.progress();
    return duplicateScanProgressText("%1 of %2 files · %3 read")
        .arg(QString::number(p.done), QString::number(p.total), ByteFormat::string(p.bytesRead));
}

QString DuplicateScanProgressModel::fileLine() const
{
    const auto& name = m_scanner.progress().currentName;
    return name && !name->isEmpty() ? *name : QStringLiteral(" ");
}

int DuplicateScanProgressModel::groupsFound() const { return int(m_scanner.progress().groupsFound); }

QString DuplicateScanProgressModel::groupsLine() const
{
    return duplicateScanProgressText("%1 groups so far").arg(groupsFound());
}

void DuplicateScanProgressModel::stop() { m_scanner.cancel(); }

} // namespace qm
