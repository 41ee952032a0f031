#pragma once

// The largest files of a volume with the tags that explain why each may be worth a look.

#include "Core/Index/IndexRecords.h"
#include "Models/FileKind.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace qm {

// How much of the indexed bytes the N largest files hold.
struct ConcentrationFigure {
    qint64 bytes = 0;
    double share = 0;
    qint64 sample = 0;
    bool operator==(const ConcentrationFigure&) const = default;
};

enum class LargestFileTag { package, inDownloads, screenRecording, notOpenedInAYear, sameNameAndSize };

namespace LargestFileTags {
inline constexpr std::array<LargestFileTag, 5> all = {LargestFileTag::package, LargestFileTag::inDownloads,
                                                      LargestFileTag::screenRecording,
                                                      LargestFileTag::notOpenedInAYear,
                                                      LargestFileTag::sameNameAndSize};
QString rawValue(LargestFileTag tag);
QString label(LargestFileTag tag);
} // namespace LargestFileTags

struct LargestFile {
    FileEntry entry;
    std::optional<Instant> lastOpened;
    QList<LargestFileTag> tags;
    bool canTrash = false;
    const QString& id() const { return entry.path; }
    bool operator==(const LargestFile&) const = default;
};

struct LargestFilesFigure {
    static constexpr int listed = 40;
    static constexpr double notOpenedSeconds = 31'536'000;

    QList<LargestFile> files;
    std::optional<ConcentrationFigure> concentration;
    qint64 sameNameAndSizePairs = 0;
    qint64 floor = 0;
    Confidence confidence = Confidence::exact;

    static LargestFilesFigure empty() { return {}; }
    // `configuration` is the index scope in force (read once by the caller).
    static LargestFilesFigure make(const QList<FileEntry>& ranked, const std::optional<ConcentrationFigure>& concentration,
                                   qint64 floor, const QString& home, const QHash<QString, Instant>& lastOpened,
                                   const QSet<QString>& notTheUsers, Instant now,
                                   const IndexScope::Configuration& configuration);
    // The listed files' last-opened dates (and their "not opened" tags) as `lastOpened` gives them,
    // everything else as made.
    void setLastOpened(const QHash<QString, Instant>& lastOpened, Instant now);
    bool operator==(const LargestFilesFigure&) const = default;
};

namespace FileTagRules {
bool isScreenRecording(const QString& name, FileKind kind);
} // namespace FileTagRules

} // namespace qm
