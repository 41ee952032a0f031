/*
 * Carries out one planned extraction from start to end: it reads the archive's table of contents,
 * gives the summary to the extractor together with the plan's destination and renames, and copies
 * the result into an outcome. An archive that cannot be read ends the run before anything is
 * written.
 */
#include "Core/Archive/ZipExtraction.h"

namespace qm {

ZipExtraction::ZipExtraction(ExtractionPlan plan, std::function<void()> anotherFolder, ZipExtractor::Environment environment)
    : m_plan(std::move(plan))
    , m_anotherFolder(std::move(anotherFolder))
    , m_environment(std::move(environment))
{
}

ExtractionOutcome::Error ZipExtraction::errorFor(const ArchiveError& error, const std::function<void()>& anotherFolder)
{
    // An empty function means the failure offers no recovery, so the callback goes along only with
    // errors another folder could solve.
    return ExtractionOutcome::Error{error.message(), error.details(),
                                    error.offersAnotherFolder() ? anotherFolder : std::function<void()>()};
}

ExtractionOutcome ZipExtraction::run(const CancelToken& cancel, const std::function<void(const ExtractionProgress&)>& progress) const
{
    ExtractionOutcome outcome;
    const ArchiveResult<ZipArchive> read = ZipArchive::read(m_plan.archive);
    if (const ArchiveError* error = errorOf(read)) {
        outcome.failed = errorFor(*error, m_anotherFolder);
        return outcome;
    }
    const ExtractionRequest request{m_plan.archive, m_plan.destinationRoot, m_plan.renames, m_plan.createdDestination};
    const ArchiveResult<ExtractionResult> done =
        ZipExtractor::extract(request, valueOf(read)->summary, cancel, progress, m_environment);
    if (const ArchiveError* error = errorOf(done)) {
        outcome.failed = errorFor(*error, m_anotherFolder);
        return outcome;
    }
    const ExtractionResult& result = *valueOf(done);
    outcome.filesWritten = result.filesWritten;
    outcome.bytesWritten = result.bytesWritten;
    outcome.createdTopLevel = result.createdTopLevel;
    outcome.skipped = result.skipped;
    outcome.cancelled = result.cancelled;
    // Unlike `failed`, an abort comes with a result: the counts and created items copied above
    // stay in the outcome beside the error.
    if (result.aborted)
        outcome.aborted = errorFor(*result.aborted, m_anotherFolder);
    return outcome;
}

} // namespace qm
