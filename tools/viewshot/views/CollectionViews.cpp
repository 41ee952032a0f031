// The collection editor sheet: a new collection, an edit with a cover, and an edit whose cover file
// cannot be decoded (the well is empty; saving keeps the stored cover).

#include "ViewRegistry.h"

#include "Collections/CollectionEditorModel.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Stores/StorePrompter.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using qm::viewshot::View;

namespace {

// Kept above the views that use it: objects at namespace scope in one source file are initialised
// in the order of their definitions.
const QString sheetSource = QStringLiteral("qrc:/Quillmoor/Collections/CollectionEditorSheet.qml");

// A store in the fixture's folder with one collection, and the sheet's model editing it.
qm::CollectionEditorModel* editing(qm::viewshot::Fixture& f, bool withCover, bool brokenCover)
{
    auto* store = new qm::CollectionStore(f.folder, qm::PromptQueue::shared(), {}, f.keep);
    const qm::FileCollection c = store->create(QStringLiteral("Field Recordings"),
                                               QStringLiteral("Dawn choruses, rain on the tin roof and the harbour at night."));
    // The callers set at most one of the two flags. With both set, the second block would write
    // over the same dusk.png and replace the cover set here.
    if (withCover) {
        // The image starts with undefined pixels, which is fine here because the gradient fill
        // covers the whole rectangle before anything else is drawn.
        QImage picture(640, 480, QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient sky(0, 0, 640, 480);
        sky.setColorAt(0, QColor(0x2B, 0x5F, 0x9E));
        sky.setColorAt(0.6, QColor(0xE0, 0x8A, 0x4C));
        sky.setColorAt(1, QColor(0x3A, 0x1F, 0x4D));
        p.fillRect(picture.rect(), sky);
        p.setBrush(QColor(0xFF, 0xD8, 0x7A));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(420, 250), 70, 70);
        // The painter is ended before the save, so that the image is no longer being painted on
        // when it is written out.
        p.end();
        const QString source = f.folder + QStringLiteral("/dusk.png");
        picture.save(source);
        store->setCover(c.id, source);
        // The store is drained before the model is built on it, so the sheet does not open while
        // the cover is still being taken in.
        store->drain();
    }
    if (brokenCover) {
        const QString source = f.folder + QStringLiteral("/dusk.png");
        // This image is never filled, so its pixels are undefined. Only its being a decodable
        // picture of 8 by 8 matters, since the stored bytes are replaced below.
        QImage(8, 8, QImage::Format_RGB32).save(source);
        store->setCover(c.id, source);
        // Must come before the stored file is overwritten: a cover write still pending at that
        // point could put the good picture back.
        store->drain();
        // The file goes bad after it was stored; a fresh store cannot decode it.
        QFile bad(store->coverPath(c.id));
        // Truncating drops the whole stored picture, so no valid image header is left in front of
        // the text.
        if (bad.open(QIODevice::WriteOnly | QIODevice::Truncate))
            bad.write("not a picture any more");
        // Closing flushes the text to disk before the next store opens the same folder.
        bad.close();
        // Only the pointer moves on; the first store is not deleted here. The collection is still
        // addressed through c, a value of its own that does not depend on either store variable.
        store = new qm::CollectionStore(f.folder, qm::PromptQueue::shared(), {}, f.keep);
    }
    auto* model = new qm::CollectionEditorModel(f.keep);
    // The store goes in before the id, so that the id names a collection the model has a store to
    // look up in.
    model->setStore(store);
    model->setCollectionId(qm::StoreFormat::uuidText(c.id));
    return model;
}

} // namespace

// This setup does not go through the editing helper, because that one always creates a collection
// and selects it.
QM_VIEWSHOT_VIEW(collectionEditorNew, {.name = "collections.editor",
                                       .description = "The collection editor sheet for a new collection",
                                       .source = sheetSource,
                                       .size = {470, 266},
                                       .setup = [](qm::viewshot::Fixture& f) {
                                           // Nothing is created in this store, so the sheet opens
                                           // over a folder to which the setup has added no
                                           // collection.
                                           auto* store = new qm::CollectionStore(f.folder, qm::PromptQueue::shared(), {}, f.keep);
                                           auto* model = new qm::CollectionEditorModel(f.keep);
                                           // No collection id is set after this, which is what
                                           // separates a new collection from the two edits below.
                                           model->setStore(store);
                                           // The variant holds only the pointer and does not keep
                                           // the model alive, so the model has to outlast the
                                           // picture by other means.
                                           f.properties[QStringLiteral("model")] = QVariant::fromValue(model);
                                       }})
QM_VIEWSHOT_VIEW(collectionEditorCover, {.name = "collections.editor.cover",
                                         .description = "Editing a collection with a cover picture",
                                         .source = sheetSource,
                                         .size = {470, 266},
                                         .setup = [](qm::viewshot::Fixture& f) {
                                             // The flags are cover, then broken cover: this view
                                             // gets the painted dusk picture and skips the step
                                             // that spoils the file.
                                             f.properties[QStringLiteral("model")] =
                                                 QVariant::fromValue(editing(f, true, false));
                                         }})
QM_VIEWSHOT_VIEW(collectionEditorUnreadable, {.name = "collections.editor.unreadable",
                                              .description = "Editing a collection whose cover file cannot be decoded",
                                              .source = sheetSource,
                                              .size = {470, 266},
                                              .setup = [](qm::viewshot::Fixture& f) {
                                                  // No painted cover here: the spoiling step stores a
                                                  // small picture of its own first, because there must
                                                  // be a stored file to damage.
                                                  f.properties[QStringLiteral("model")] =
                                                      QVariant::fromValue(editing(f, false, true));
                                              }})

// The stores' confirmations over a window: the shelf's clear question with its check box, and the
// name prompt.
namespace {
// Asks one question on a queue made for this picture alone, not on the shared queue the collection
// stores use, and returns the queue with the question already put.
qm::PromptQueue* promptWith(qm::viewshot::Fixture& f, qm::PromptRequest request)
{
    auto* prompts = new qm::PromptQueue;
    // The queue is built without a parent, so this line ties its lifetime to the fixture's keeper.
    // Without it nothing here would delete the queue.
    prompts->setParent(f.keep);
    // The empty second argument means no code of this fixture acts on an answer; the prompt is
    // only there to be drawn.
    prompts->ask(request, {});
    return prompts;
}
} // namespace

QM_VIEWSHOT_VIEW(storePromptClear, {.name = "stores.prompt.clear",
                                    .description = "The shelf's clear confirmation with its check box",
                                    .source = QStringLiteral("qrc:/viewshot/views/StorePromptFixture.qml"),
                                    .size = {520, 300},
                                    .setup = [](qm::viewshot::Fixture& f) {
                                        qm::PromptRequest r;
                                        r.message = QStringLiteral("Clear the shelf?");
                                        // The narrow literal carries the dash as UTF-8 bytes, so
                                        // it has to be decoded as UTF-8. Read as Latin-1, the one
                                        // dash would turn into three characters.
                                        r.information = QString::fromUtf8("This only forgets what's on the shelf \u2014 no file of yours is touched.");
                                        r.buttons = {QStringLiteral("Clear"), QStringLiteral("Cancel")};
                                        // The name prompt below leaves this title unset; it is the
                                        // text for the check box of this question.
                                        r.suppressionTitle = QStringLiteral("Don't ask again");
                                        f.properties[QStringLiteral("prompts")] = QVariant::fromValue(promptWith(f, r));
                                    }})
QM_VIEWSHOT_VIEW(storePromptName, {.name = "stores.prompt.name",
                                   .description = "The name prompt",
                                   .source = QStringLiteral("qrc:/viewshot/views/StorePromptFixture.qml"),
                                   .size = {520, 300},
                                   .setup = [](qm::viewshot::Fixture& f) {
                                       qm::PromptRequest r;
                                       r.message = QStringLiteral("Rename Collection");
                                       r.information = QStringLiteral("Enter a new name for this collection.");
                                       r.buttons = {QStringLiteral("Save"), QStringLiteral("Cancel")};
                                       // These three fields are what the clear question leaves
                                       // out. As the initial text is not empty, a placeholder
                                       // would normally stay hidden until the field is cleared.
                                       r.hasTextField = true;
                                       r.initialText = QStringLiteral("Field Recordings");
                                       r.placeholder = QStringLiteral("Name");
                                       f.properties[QStringLiteral("prompts")] = QVariant::fromValue(promptWith(f, r));
                                   }})
