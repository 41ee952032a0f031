/*
 * Turns the queue's enums into raw text and display text, and derives a job's progress, count and
 * title. The raw strings are untranslated so that the parsing functions can read them back, while
 * verbs and menu titles pass through tr(). A job with an extraction takes its count and title from
 * that object instead of from its steps.
 */
#include "Core/Operations/OperationModel.h"

#include "Core/Format/CountText.h"
#include "Core/Operations/OperationTexts.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <limits>

namespace qm {

namespace {

using operationtexts::tr;

// A path that ends in a slash gives an empty name.
QString lastComponent(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    // Overflow needs two operands of the same sign, so the sign of b alone picks the limit: the
    // maximum plus 1 stays at the maximum.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

QString rawValue(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return QStringLiteral("copy");
    case FileOperationKind::move: return QStringLiteral("move");
    case FileOperationKind::trash: return QStringLiteral("trash");
    case FileOperationKind::rename: return QStringLiteral("rename");
    case FileOperationKind::extract: return QStringLiteral("extract");
    }
    return {};
}

std::optional<FileOperationKind> fileOperationKind(const QString& raw)
{
    // Comparing with rawValue() avoids a second table of strings, but a new kind must be added to
    // this list or its text parses as none. The match is exact, so "Copy" gives none.
    for (FileOperationKind kind : {FileOperationKind::copy, FileOperationKind::move, FileOperationKind::trash,
                                   FileOperationKind::rename, FileOperationKind::extract}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString verb(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return tr("Copying");
    case FileOperationKind::move: return tr("Moving");
    case FileOperationKind::trash: return tr("Moving to Trash");
    case FileOperationKind::rename: return tr("Renaming");
    case FileOperationKind::extract: return tr("Extracting");
    }
    return {};
}

QString undoMenuTitle(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return tr("Undo Copy");
    case FileOperationKind::move: return tr("Undo Move");
    case FileOperationKind::trash: return tr("Undo Move to Trash");
    case FileOperationKind::rename: return tr("Undo Rename");
    case FileOperationKind::extract: return tr("Undo Extract");
    }
    return {};
}

QString redoMenuTitle(FileOperationKind kind)
{
    switch (kind) {
    case FileOperationKind::copy: return tr("Redo Copy");
    case FileOperationKind::move: return tr("Redo Move");
    case FileOperationKind::trash: return tr("Redo Move to Trash");
    case FileOperationKind::rename: return tr("Redo Rename");
    case FileOperationKind::extract: return tr("Redo Extract");
    }
    return {};
}

QString rawValue(OperationState state)
{
    switch (state) {
    case OperationState::waiting: return QStringLiteral("waiting");
    case OperationState::running: return QStringLiteral("running");
    case OperationState::paused: return QStringLiteral("paused");
    case OperationState::finished: return QStringLiteral("finished");
    case OperationState::failed: return QStringLiteral("failed");
    case OperationState::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

std::optional<OperationState> operationState(const QString& raw)
{
    // A new state needs an entry here as well, or the text rawValue() gives it is not recognised.
    for (OperationState state : {OperationState::waiting, OperationState::running, OperationState::paused,
                                 OperationState::finished, OperationState::failed, OperationState::cancelled}) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

bool isDone(OperationState state)
{
    // A paused job still counts as open.
    return state == OperationState::finished || state == OperationState::failed || state == OperationState::cancelled;
}

double OperationJob::fraction() const
{
    std::int64_t total = 0;
    for (const OperationStep& step : steps)
        total = saturatingAdd(total, step.bytes);
    // Steps of 300 and 100 bytes with bytesDone 300 and stepBytes 50 give 350 / 400 = 0.875. The
    // clamp keeps the result within 0 to 1 when more bytes are copied than were measured.
    if (total > 0) {
        const double done = double(saturatingAdd(bytesDone, stepBytes));
        return std::min(1.0, std::max(0.0, done / double(total)));
    }
    // Reached when the steps' sizes add up to nothing; an extraction without files stays at 0
    // rather than dividing by zero.
    if (extraction) {
        const std::int64_t files = extraction->fileCount();
        return files >= 1 ? std::min(1.0, double(completed) / double(files)) : 0.0;
    }
    // Without sizes each step weighs the same: 1 of 4 completed gives 0.25.
    if (!steps.isEmpty())
        return std::min(1.0, double(completed) / double(steps.size()));
    return 0.0;
}

std::int64_t OperationJob::total() const
{
    return extraction ? extraction->fileCount() : std::int64_t(steps.size());
}

QString OperationJob::title() const
{
    if (extraction)
        return lastComponent(extraction->archive());
    // The name comes from the source, so a single rename shows the old name.
    if (steps.size() == 1)
        return lastComponent(steps.first().source);
    return countText(steps.size(), tr("%n item"), tr("%n items"));
}

} // namespace qm
