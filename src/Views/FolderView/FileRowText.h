#pragma once

#include "Models/FileItem.h"

#include <QString>

namespace qm {

// The texts of one file row and one grid cell, from the listed record alone: the title, the subtitle
// line, the kind, size, date, tempo and duration cells and the marks that stand for missing facts.
// Pure functions of their arguments plus the process-wide list date style; any thread. They never
// fail: a missing fact gives its dash or dot.
namespace FileRowText {

// How a tempo or duration cell is drawn: the value itself (accent ink for a tempo), a pending mark
// ("·" tertiary, "–" secondary) or an absent mark ("—").
enum class CellTone { value, pending, absent };

struct Cell {
    QString text;
    CellTone tone = CellTone::value;
    bool estimated = false; // a tempo measured from the audio: a small "~" follows it
    bool operator==(const Cell&) const = default;
};

// The media title when the tags carry one, else the display name.
QString title(const FileItem& item);
// First rule that applies: folder ("Folder" or "N items"), the media line, the containing folder's
// name while a deep search has results, the type description, the kind's label.
QString subtitle(const FileItem& item, bool deepSearchShown);
// The codec chip's text; empty when there is none to show.
QString codec(const FileItem& item);
// "—" when the file system records no birth time, else the list stamp.
QString added(const FileItem& item);
QString modified(const FileItem& item);
// Facts still to come for a playable item read "–", facts that never come "—".
Cell duration(const FileItem& item);
// The tempo label, "·" for audio not analysed yet, "—" for everything else.
Cell bpm(const FileItem& item);
// The grid cell's facts line: type, a middle dot, size.
QString gridFacts(const FileItem& item);

} // namespace FileRowText

} // namespace qm
