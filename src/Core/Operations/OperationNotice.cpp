/*
 * Builds notices and the message text shown for them. make() fills a new value, and body()
 * composes the message from it each time, so setting `expanded` changes the next text without
 * touching the reasons.
 */
#include "Core/Operations/OperationNotice.h"

#include "Core/Operations/OperationTexts.h"

#include <QCoreApplication>

namespace qm {

namespace {

constexpr int kShownReasons = 5;

using operationtexts::tr;

} // namespace

QString OperationNotice::body() const
{
    QString text = reasons.mid(0, kShownReasons).join(QLatin1Char('\n'));
    // Seven reasons give five lines and then "…and 2 more."; exactly five give no such line.
    if (reasons.size() > kShownReasons)
        text += QLatin1Char('\n') + tr("\u2026and %1 more.").arg(reasons.size() - kShownReasons);
    if (expanded && details && !details->isEmpty())
        text += QStringLiteral("\n\n") + *details;
    return text;
}

bool OperationNotice::canExpand() const
{
    // The same test on the details as in body(), so expansion is offered only when it would add
    // text.
    return !expanded && details && !details->isEmpty();
}

OperationNotice OperationNotice::make(const QString& title, const QStringList& reasons, std::optional<QString> details,
                                      std::optional<NoticeRecovery> recovery)
{
    OperationNotice notice;
    notice.id = QUuid::createUuid();
    notice.title = title;
    notice.reasons = reasons;
    notice.details = std::move(details);
    notice.recovery = std::move(recovery);
    return notice;
}

QString OperationNotice::someFilesNotChanged()
{
    return tr("Some files were not changed");
}

QString OperationNotice::cannotPutInsideItself(const QString& name)
{
    return tr("\u201c%1\u201d cannot be put inside itself.").arg(name);
}

QString OperationNotice::nothingToUndo()
{
    return tr("Nothing to undo");
}

QString OperationNotice::movedOrDeletedSince()
{
    return tr("Some of those files have moved or been deleted since.");
}

} // namespace qm
