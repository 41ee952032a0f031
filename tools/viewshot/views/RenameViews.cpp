// The batch-rename sheet on five photos from two folders, its find step open: two of the new
// names clash (amber), the other three change.

#include "ViewRegistry.h"

#include "BatchRename/BatchRenameModel.h"

#include <QDir>
#include <QFile>

using qm::viewshot::View;

// Writes five one-byte files into two folders of the fixture, loads their paths into a rename
// model with a single find step, and hands model and paths to the sheet through `f.properties`.
// The pattern matches the number in each name, so IMG_1, IMG_2 and IMG_3 come out alike and clash
// within Trip, while scan-a1 and scan-b2 still differ by a letter.
QM_VIEWSHOT_VIEW(renameSheet, {.name = "rename.sheet",
                               .description = "The batch-rename sheet: a find step open, two clashes, two folders",
                               .source = QStringLiteral("qrc:/Quillmoor/BatchRename/BatchRenameSheet.qml"),
                               .size = {940, 620},
                               .setup = [](qm::viewshot::Fixture& f) {
                                   QStringList paths;
                                   for (const char* name : {"Trip/IMG_1.jpg", "Trip/IMG_2.jpg", "Trip/IMG_3.jpg",
                                                            "Scans/scan-a1.jpg", "Scans/scan-b2.jpg"}) {
                                       const QString path = f.folder + QLatin1Char('/') + QLatin1String(name);
                                       // Opening a file for writing does not create its folder, so
                                       // Trip and Scans are made first.
                                       QDir().mkpath(QFileInfo(path).path());
                                       QFile file(path);
                                       if (file.open(QIODevice::WriteOnly))
                                           file.write("x");
                                       paths.append(path);
                                   }
                                   // The sheet uses the model after this function has returned, so
                                   // it is created with `new` and handed `f.keep`, not held in a
                                   // local variable.
                                   auto* model = new qm::BatchRenameModel(f.keep);
                                   model->setPaths(paths);
                                   qm::RenameStep find = qm::RenameStep::make(qm::RenameStep::Kind::find);
                                   find.find = QStringLiteral("[0-9]+");
                                   find.useRegex = true;
                                   model->setPipeline({find});
                                   // Step 0 exists only once the pipeline is set.
                                   model->selectStep(0);
                                   f.properties[QStringLiteral("model")] = QVariant::fromValue(model);
                                   f.properties[QStringLiteral("paths")] = paths;
                               },
                               .settleMs = 900,
                               .settleOnWallClock = true})
