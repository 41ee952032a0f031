#pragma once

// What the Details section shows of one file, worked out as plain values so that tables test them
// without a window: the information rows in their groups, the title and chips, the tempo card's
// lines, which actions stand in the row, whether the media family shows, and the project lines.
// Pure functions of their inputs and of process-wide settings (size units, locale, today's date);
// any thread. Nothing here fails: a missing fact leaves its row out or shows an em dash.

#include "Core/Dashboard/ProjectFigures.h"
#include "Core/Media/MediaFamilyAnalyzer.h"
#include "Models/FileItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace qm {

struct DetailRow {
    QString label;
    QString value;
    bool operator==(const DetailRow&) const = default;
};
using DetailGroup = QList<DetailRow>;

// The buttons of the actions row.
struct DetailActions {
    bool play = false;      // audio and video, once a player is there to take them
    bool preview = true;
    bool favourite = true;
    bool reveal = true;
    bool operator==(const DetailActions&) const = default;
};

namespace DetailsRules {

// Below this height the section pins a small header above its scrolling blocks.
inline constexpr double compactBelow = 430;
inline bool compact(double height) { return height < compactBelow; }

// The information rows: name, kind and size; the three dates; the media facts present; the folder
// that holds the item. Groups without rows are left out (three groups without media facts, else four).
QList<DetailGroup> detailGroups(const FileItem& item);

// The title: the media title when the facts carry one, else the file's name.
QString title(const FileItem& item);
// The base tone (0xRRGGBB) of the type chip of a kind.
int kindTone(FileKind kind);
// The chips after the type chip: the resolution and the frame rate ("24 fps") when known.
QStringList factChips(const FileItem& item);

// The tempo card: the figure ("—" without a usable tempo) and where it came from.
QString tempoFigure(const std::optional<MediaInfo>& media);
QString tempoSource(const std::optional<MediaInfo>& media);

DetailActions actions(FileKind kind, bool playerPresent);

// The family block shows when the list holds two or more relatives and the shown file among them.
bool familyShown(const QList<MediaRelative>& relatives, const QString& shownPath);
QString roleSymbol(MediaRole role);
int roleTone(MediaRole role);

QString projectSymbol(const QString& kind);
int projectTone(const QString& kind);
// "Development · 12.4 MB · active today" for today's day number.
QString projectSummary(const DetectedProject& project, qint64 today);
// "Detected from package.json, .git."; none for a project without signals.
std::optional<QString> projectSignals(const DetectedProject& project);

} // namespace DetailsRules
} // namespace qm
