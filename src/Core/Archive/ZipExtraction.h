#pragma once

// The queue's extraction job for one planned archive: on the queue's worker it reads the archive's
// directory again (what the extractor works from is always fresh from the file), extracts it, and
// hands the queue the outcome with the user's texts. Runs on the worker thread the queue gives it;
// failures become the outcome's `failed` or `aborted` error, never an exception.

#include "Core/Archive/ExtractionPlan.h"
#include "Core/Archive/ZipExtractor.h"
#include "Core/Operations/OperationModel.h"

#include <functional>

namespace qm {

class ZipExtraction : public ExtractionWork {
public:
    // `anotherFolder` is the recovery a permission or space failure offers (main thread).
    ZipExtraction(ExtractionPlan plan, std::function<void()> anotherFolder,
                  ZipExtractor::Environment environment = ZipExtractor::Environment::standard());

    const ExtractionPlan& plan() const { return m_plan; }

    QString archive() const override { return m_plan.archive; }
    QString destinationRoot() const override { return m_plan.destinationRoot; }
    QString container() const override { return m_plan.container; }
    std::int64_t fileCount() const override { return m_plan.fileCount; }
    std::int64_t uncompressedBytes() const override { return m_plan.uncompressedBytes; }
    ExtractionOutcome run(const CancelToken& cancel,
                          const std::function<void(const ExtractionProgress&)>& progress) const override;

    // The outcome's form of an archive error.
    static ExtractionOutcome::Error errorFor(const ArchiveError& error, const std::function<void()>& anotherFolder);

private:
    ExtractionPlan m_plan;
    std::function<void()> m_anotherFolder;
    ZipExtractor::Environment m_environment;
};

} // namespace qm
