#pragma once

// What the "Largest files" card shows, worked out without a view: how many ranked rows fit the
// tile and how tall they are, whether they carry inline buttons, each row's detail line and
// actions, the concentration sentence with its help text, and the shares that key the backdrop.
// Pure and any thread.

#include "Core/Dashboard/LargestFiles.h"

#include <functional>
#include <optional>

namespace qm::LargestFilesCard {

using Format = std::function<QString(qint64)>;

struct RowFit {
    int shown = 0;
    double rowHeight = 0;
    double rowWidth = 0;
    bool buttons = false;
    bool operator==(const RowFit&) const = default;
};
// Rows 8 pt apart in the main area (w × h): a wide tile gives them 58 % of the width and the whole
// height; other tiles put the 52 pt concentration block above them when there is one.
RowFit fit(double w, double h, bool wide, bool hasConcentration, int files);

// "Top 37 files = 12% of indexed space (1.2 GB)", N at most 100, "<1%" below half a percent.
QString concentrationSentence(const ConcentrationFigure& figure, const Format& format);
// "Ranked over the 1,250 indexed files of 4 MB or more."
QString concentrationHelp(const ConcentrationFigure& figure, qint64 floor, const Format& format);
// Folder name · first tag · "Opened <day>", the parts that exist.
QString detail(const LargestFile& file);
// The row's actions in menu order: show, reveal, preview, then trash when it can go ("show" left
// out of the inline buttons).
QStringList actions(const LargestFile& file, bool inline_);
// Each size over the first's; a fixed fall of shares when there are no files or the first is empty.
QList<double> shares(const QList<LargestFile>& files);

} // namespace qm::LargestFilesCard
