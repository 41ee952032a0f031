#include "OperationsRules.h"

#include "Chrome/StatusBarModel.h"
#include "Core/Format/ByteFormat.h"
#include "Core/Format/CountText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qm {

namespace {
QString operationsRulesText(const char* text) { return QCoreApplication::translate("Operations", text); }
} // namespace

OperationsStatus OperationsRules::status(const OperationsInput& input)
{
    OperationsStatus out;
    if (input.running) {
        out.kind = OperationsStatus::Kind::running;
        out.text = StatusBarModel::operationText(input.running->kind, input.running->completed, input.running->total());
        out.fraction = input.running->fraction();
    } else if (input.activeCount > 0) {
        out.kind = input.isPaused ? OperationsStatus::Kind::paused : OperationsStatus::Kind::waiting;
        out.text = input.isPaused ? operationsRulesText("Paused") : operationsRulesText("Waiting");
    } else {
        out.kind = input.historyCount > 0 ? OperationsStatus::Kind::recent : OperationsStatus::Kind::idle;
        out.text = input.historyCount > 0 ? operationsRulesText("Recent") : operationsRulesText("Idle");
    }
    if (input.activeCount > 0)
        out.button = input.isPaused ? OperationsStatus::Button::resume : OperationsStatus::Button::pause;
    else if (input.jobCount > 0)
        out.button = OperationsStatus::Button::clearFinished;
    return out;
}

QString OperationsRules::jobDetail(const OperationJob& job)
{
    if (job.currentName && !job.currentName->isEmpty())
        return *job.currentName;
    if (job.destinationFolder && !job.destinationFolder->isEmpty()) {
        const QString name = QFileInfo(*job.destinationFolder).fileName();
        return name.isEmpty() ? *job.destinationFolder : name;
    }
    return operationsRulesText("waiting");
}

QString OperationsRules::jobCount(const OperationJob& job)
{
    return QStringLiteral("%1/%2").arg(job.completed).arg(job.total());
}

QString OperationsRules::jobTransfer(const OperationJob& job, const QDateTime& now)
{
    if (job.state != OperationState::running || job.extraction)
        return {};
    std::int64_t total = 0;
    for (const OperationStep& step : job.steps)
        total += std::max<std::int64_t>(step.bytes, 0);
    if (total <= 0)
        return {};
    const std::int64_t done = std::clamp<std::int64_t>(job.bytesDone + job.stepBytes, 0, total);
    QString text = operationsRulesText("%1 of %2").arg(ByteFormat::string(done), ByteFormat::string(total));
    const double seconds = job.startedAt ? double(job.startedAt->msecsTo(now)) / 1000.0 : 0.0;
    if (seconds < 1.0 || done <= 0)
        return text;
    const double speed = double(done) / seconds;
    text += QStringLiteral(" \u00b7 ") + operationsRulesText("%1/s").arg(ByteFormat::string(qint64(std::llround(speed))));
    const qint64 left = qint64(std::ceil(double(total - done) / speed));
    if (left < 60)
        text += QStringLiteral(" \u00b7 ") + countText(left, operationsRulesText("%n second left"), operationsRulesText("%n seconds left"));
    else if (left < 3600)
        text += QStringLiteral(" \u00b7 ")
                + countText((left + 30) / 60, operationsRulesText("about %n minute left"), operationsRulesText("about %n minutes left"));
    else
        text += QStringLiteral(" \u00b7 ")
                + countText((left + 1800) / 3600, operationsRulesText("about %n hour left"), operationsRulesText("about %n hours left"));
    return text;
}

OperationsRules::Trailing OperationsRules::trailing(const OperationRecord& record)
{
    if (record.undone)
        return Trailing::undoneText;
    if (record.stale || record.landed.isEmpty())
        return Trailing::none;
    return record.isUndo() ? Trailing::redo : Trailing::undo;
}

QString OperationsRules::kindSymbol(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return QStringLiteral("doc.on.doc");
    case FileOperationKind::move: return QStringLiteral("arrow.right");
    case FileOperationKind::trash: return QStringLiteral("trash");
    case FileOperationKind::rename: return QStringLiteral("character.cursor.ibeam");
    case FileOperationKind::extract: return QStringLiteral("shippingbox");
    }
    return QStringLiteral("doc.on.doc");
}

int OperationsRules::shownHistory(int historyCount) { return std::clamp(historyCount, 0, historyShown); }

} // namespace qm
