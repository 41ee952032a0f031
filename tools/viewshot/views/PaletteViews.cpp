// The command palette: the empty query's list, a fragment with file hits, a query that matches
// nothing, a disabled command highlighted (nothing is selected, so "Rename Selection…" is off), and
// the shell 0.15 s into the opening spring.

#include "ViewRegistry.h"

#include "Core/Palette/PaletteServices.h"

#include <QDir>

using qm::viewshot::View;

namespace {

// Feeds the palette fixed inputs in place of the program's own, then passes the query and the
// highlighted row to the fixture. The reader is replaced on the shared services object, so it
// stays in force after the view until something else sets it.
void paletteViewsInputs(qm::viewshot::Fixture& f, const QString& query, int highlight)
{
    // The reader captures nothing and builds its inputs afresh on each call, so it can run long
    // after this function has returned.
    qm::PaletteServices::shared().read = [] {
        qm::PaletteInputs in;
        // Paths follow the home folder of whoever runs the tool, while the labels beside them are
        // fixed text. A picture that printed a full path would differ between machines.
        const QString home = QDir::homePath();
        in.location = home + QStringLiteral("/Documents");
        in.favorites = 12;
        in.terminalName = QStringLiteral("Terminal");
        in.lastIndexedLabel = QStringLiteral("2 minutes ago");
        // The places differ in the fifth field, which is set for the drive under /media and clear
        // for the two home folders.
        in.places = {{home, "Home", home, "house", false, false},
                     {home + "/Documents", "Documents", home + "/Documents", "doc", false, false},
                     {"/media/me/Backup", "Backup", "/media/me/Backup", "externaldrive", true, false}};
        in.collections = {{"0F3A0000-0000-0000-0000-000000000001", "Field Recordings", "waveform", 14}};
        in.dashboard = {{"hero", "hero", "Your disk", "Storage", "312 GB free", "internaldrive"},
                        {"largest", "largest", "Largest files", "Files", "48 GB", "doc"}};
        // Each name holds "report", the query of the file-hits view, and each entry has a
        // different kind. Renaming one can drop it from that picture.
        in.indexFiles = {{home + "/Documents/Taxes/report-2024.pdf", "document"},
                         {home + "/Music/Field/report from the harbour.flac", "audio"},
                         {home + "/Projects/site/reports", "folder"},
                         {home + "/Pictures/Holiday/report.jpg", "image"}};
        return in;
    };
    f.properties["query"] = query;
    f.properties["highlight"] = highlight;
}

} // namespace

QM_VIEWSHOT_VIEW(palette, {.name = "palette", .description = "The command palette, empty query",
                           .source = "qrc:/viewshot/views/PaletteFixture.qml", .size = {1100, 760},
                           .setup = [](qm::viewshot::Fixture& f) { paletteViewsInputs(f, {}, 0); }, .settleMs = 300});
// The query "report" occurs in the four indexed names above, including "reports", the folder.
QM_VIEWSHOT_VIEW(palette_files, {.name = "palette.files", .description = "A fragment with file hits",
                                 .source = "qrc:/viewshot/views/PaletteFixture.qml", .size = {1100, 760},
                                 .setup = [](qm::viewshot::Fixture& f) { paletteViewsInputs(f, "report", 0); }, .settleMs = 300});
// The letters occur nowhere in the inputs above. The spaces around them are deliberate test input,
// so keep them when editing.
QM_VIEWSHOT_VIEW(palette_nothing, {.name = "palette.nothing", .description = "A query that matches nothing",
                                   .source = "qrc:/viewshot/views/PaletteFixture.qml", .size = {1100, 500},
                                   .setup = [](qm::viewshot::Fixture& f) { paletteViewsInputs(f, "  qqxz ", 0); }, .settleMs = 300});
// The highlight is 2 here and 0 in the other views. It is a position in the results for
// "selection", so a change to the commands that match, or to their order, can move it off the
// disabled one.
QM_VIEWSHOT_VIEW(palette_disabled, {.name = "palette.disabled", .description = "A disabled command highlighted",
                                    .source = "qrc:/viewshot/views/PaletteFixture.qml", .size = {1100, 760},
                                    .setup = [](qm::viewshot::Fixture& f) { paletteViewsInputs(f, "selection", 2); }, .settleMs = 300});
QM_VIEWSHOT_VIEW(palette_opening, {.name = "palette.opening", .description = "The shell 0.15 s into the opening spring",
                                   .source = "qrc:/viewshot/views/PaletteFixture.qml", .size = {1100, 760},
                                   .setup = [](qm::viewshot::Fixture& f) {
                                       // The same inputs as the plain palette view; `springAt`
                                       // alone makes the difference.
                                       paletteViewsInputs(f, {}, 0);
                                       f.properties["springAt"] = 0.15;
                                   },
                                   .settleMs = 300});
