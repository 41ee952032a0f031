/*
 * Exercises the collection editor at two levels: the SheetTest cases drive the model directly
 * against a store in a temporary folder, and the SheetViewTest cases check the rendered sheet and
 * its keyboard handling. A fixture test picks a picture, edits the model, saves or cancels, and
 * then reads the outcome back from the store and from the recorded signals. Picture checks and
 * cover writes may finish after the call that started them, so tests wait for a signal or drain
 * the store before they look.
 */
#include "Collections/CollectionEditorModel.h"
#include "Core/Browser/Browser.h"
#include "Core/Window/WindowPresenter.h"
#include "RootView/PresenterKeys.h"
#include "Core/Stores/CollectionStore.h"
#include "Core/Stores/StoreFormat.h"
#include "Core/Stores/StorePrompter.h"
#include "ViewRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using qm::CollectionEditorModel;
using qm::CollectionStore;

namespace {

// Members are destroyed in reverse order, so the model goes before the store whose raw pointer it
// was given. Keep the store declared above the model.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before the store is built on it, and the store before the model
        // is pointed at it. The connections capture this without a context object, which holds
        // because the model is itself a fixture member.
        dir = qmtest::makeTempDir("sheet");
        store = std::make_unique<CollectionStore>(dir, qm::PromptQueue::shared(), CollectionStore::Options{});
        model.setStore(store.get());
        QObject::connect(&model, &CollectionEditorModel::done, [this](const QString& id) { doneIds.append(id); });
        QObject::connect(&model, &CollectionEditorModel::dismissed, [this] { ++dismissals; });
    }

    // Writes a 300 by 200 single-colour image and returns its path. The format is given
    // explicitly, so the extension in the name plays no part in the encoding, and a repeated name
    // overwrites the earlier file.
    QString picture(const QString& name, QColor colour = Qt::darkCyan)
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir + "/" + name;
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Turns the adopted signal into a return value. A wait that times out records a failure and
    // returns false, so a test expecting a refusal still fails if no answer comes.
    bool adopt(const QString& path)
    {
        std::optional<bool> result;
        // Connected before the call, so an answer given during adopt() is not lost.
        auto link = QObject::connect(&model, &CollectionEditorModel::adopted, [&](bool ok) { result = ok; });
        model.adopt(QUrl::fromLocalFile(path));
        EXPECT_TRUE(qmtest::waitUntil([&] { return result.has_value(); }));
        // The slot writes to a local variable by reference. Left connected, a later adoption in
        // the same test, such as one through adoptFirst(), would write to a variable that no
        // longer exists.
        QObject::disconnect(link);
        return result.value_or(false);
    }

    // A collection with a stored cover, edited in the model.
    QUuid withCover()
    {
        const QUuid id = store->create("Birds").id;
        // The optional keeps "not answered yet" apart from "answered false", and the wait ends on
        // either answer.
        std::optional<bool> set;
        store->setCover(id, picture("cover.png"), [&](bool ok) { set = ok; });
        EXPECT_TRUE(qmtest::waitUntil([&] { return set.has_value(); }));
        store->drain();
        // The id is set last, after the cover has been stored, so the editor opens on a collection
        // that already has its picture.
        model.setCollectionId(qm::StoreFormat::uuidText(id));
        return id;
    }

    QString dir;
    std::unique_ptr<CollectionStore> store;
    CollectionEditorModel model;
    // Gains one id per done signal, so its size is also the number of finished saves.
    QStringList doneIds;
    int dismissals = 0;
};

} // namespace

TEST_F(SheetTest, ANewCollectionIsCreatedWithATrimmedNameAndItsPicture)
{
    EXPECT_FALSE(model.isEditing());
    // Three spaces trim to nothing, so the model can't save, and calling save() anyway must
    // neither add a collection nor emit done.
    model.setName("   ");
    EXPECT_FALSE(model.canSave());
    model.save();
    EXPECT_TRUE(doneIds.isEmpty());
    EXPECT_EQ(store->count(), 0);

    model.setName("  Field Recordings ");
    // Only the name is trimmed: "  Field Recordings " loses its outer spaces, while this note of
    // two spaces is stored exactly as typed.
    model.setNote("  ");
    ASSERT_TRUE(adopt(picture("a.png")));
    EXPECT_TRUE(model.hasPreview());
    model.save();
    ASSERT_EQ(doneIds.size(), 1);
    ASSERT_EQ(store->count(), 1);
    const qm::FileCollection c = store->collections()[0];
    EXPECT_EQ(c.name, "Field Recordings");
    EXPECT_EQ(c.note, std::optional<QString>("  "));
    EXPECT_EQ(c.symbol, qm::FileCollection::defaultSymbol);
    EXPECT_EQ(doneIds[0], qm::StoreFormat::uuidText(c.id));
    // The collection itself is expected as soon as save() returns, but its cover may be recorded
    // later, so this last check waits.
    ASSERT_TRUE(qmtest::waitUntil([&] { return store->collection(c.id)->hasCover; }));
}

TEST_F(SheetTest, ANonPictureLeavesTheWellAsItWas)
{
    const QString text = dir + "/notes.txt";
    ASSERT_TRUE(qmtest::writeFile(text, "words"));
    // A refusal is tried from both starting points: with nothing picked the well stays empty, and
    // after a.png was picked that picture stays.
    EXPECT_FALSE(adopt(text));
    EXPECT_FALSE(model.hasPreview());
    ASSERT_TRUE(adopt(picture("a.png")));
    EXPECT_FALSE(adopt(text));
    EXPECT_TRUE(model.hasPreview());
    EXPECT_EQ(model.pickedCover(), std::optional<QString>(dir + "/a.png"));
    // This call goes round the adopt() helper, so the test watches the picked path itself. The
    // picture comes first in the list and the text file after it must not matter.
    model.adoptFirst({QUrl::fromLocalFile(picture("b.png", Qt::red)), QUrl::fromLocalFile(text)});
    ASSERT_TRUE(qmtest::waitUntil([&] { return model.pickedCover() == dir + "/b.png"; }));
}

TEST_F(SheetTest, RemovingTheCoverDeletesItOnlyOnSave)
{
    const QUuid id = withCover();
    EXPECT_TRUE(model.isEditing());
    EXPECT_EQ(model.name(), "Birds");
    EXPECT_TRUE(model.hasPreview());
    // Removal clears the preview at once but is only a pending edit: after cancel() the store
    // still has the cover.
    model.removeCover();
    EXPECT_FALSE(model.hasPreview());
    model.cancel();
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(store->collection(id)->hasCover);

    // Setting the same id again begins a second edit, and this time the removal is saved.
    model.setCollectionId(qm::StoreFormat::uuidText(id));
    model.removeCover();
    model.save();
    // The deletion may still be queued in the store, so it is drained before the flag and the file
    // are checked.
    store->drain();
    EXPECT_FALSE(store->collection(id)->hasCover);
    EXPECT_FALSE(QFile::exists(store->coverPath(id)));
}

TEST_F(SheetTest, RemovingAndChoosingAgainReplacesWithoutDeletingFirst)
{
    const QUuid id = withCover();
    // Counts cover changes from here on. The cover stored by withCover() came before the
    // connection and is not included.
    int coverChanges = 0;
    QObject::connect(store.get(), &CollectionStore::coverChanged, [&] { ++coverChanges; });
    model.removeCover();
    ASSERT_TRUE(adopt(picture("new.png", Qt::red)));
    model.save();
    // Replacing a cover must show up as one change, not as a removal followed by a new picture.
    ASSERT_TRUE(qmtest::waitUntil([&] { return coverChanges == 1; }));
    store->drain();
    EXPECT_TRUE(store->collection(id)->hasCover);
    // The first cover was dark cyan, so a red pixel proves the file was replaced. The exact
    // comparison also needs the stored file to keep the colour unchanged.
    EXPECT_EQ(QImage(store->coverPath(id)).pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(SheetTest, AnUndecodableCoverShowsAnEmptyWellAndSavingKeepsIt)
{
    const QUuid id = withCover();
    // Only the image bytes are spoiled; the collection's own record still says it has a cover.
    ASSERT_TRUE(qmtest::writeFile(store->coverPath(id), "damaged"));
    // A second store on the same folder has to read the collection from disk, which works because
    // withCover() drained the first one.
    CollectionStore fresh(dir, qm::PromptQueue::shared(), {});
    CollectionEditorModel edit;
    edit.setStore(&fresh);
    edit.setCollectionId(qm::StoreFormat::uuidText(id));
    ASSERT_TRUE(qmtest::drainGlobalPool());   // the stored cover was decoded (and failed)
    EXPECT_FALSE(edit.hasPreview());
    // Changing only the name must leave the unreadable cover in place. An empty well here does not
    // mean that the user removed the picture.
    edit.setName("Birds at dawn");
    edit.save();
    fresh.drain();
    EXPECT_EQ(fresh.collection(id)->name, "Birds at dawn");
    EXPECT_TRUE(fresh.collection(id)->hasCover);
    EXPECT_TRUE(QFile::exists(fresh.coverPath(id)));
}

TEST(SheetViewTest, TheGalleryRendersTheSheetInItsThreeStates)
{
    QImage pictures[3];
    const char* names[] = {"collections.editor", "collections.editor.cover", "collections.editor.unreadable"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const qm::viewshot::View* view = qm::viewshot::find(names[i]);
        ASSERT_NE(view, nullptr);
        QString error;
        pictures[i] = qm::viewshot::render(*view, {}, &error);
        ASSERT_FALSE(pictures[i].isNull()) << error.toStdString();
        // The image is measured in device pixels, so dividing by the ratio gives the logical size:
        // at a ratio of 2, 940 by 532 becomes 470 by 266.
        EXPECT_EQ(pictures[i].size() / pictures[i].devicePixelRatio(), QSize(470, 266));
    }
    // The well (x 20...136, y 77...193) shows the picture only in the second one.
    const auto wellColour = [](const QImage& image) {
        // The sample point (60, 100) is in logical units inside the well and is scaled to device
        // pixels: at a ratio of 2 it reads pixel (120, 200).
        const double r = image.devicePixelRatio();
        return image.pixelColor(int(60 * r), int(100 * r));
    };
    // A new collection and one with an unreadable cover must look alike in the well, and the
    // readable cover must differ from both.
    EXPECT_EQ(wellColour(pictures[0]), wellColour(pictures[2]));
    EXPECT_NE(wellColour(pictures[0]), wellColour(pictures[1]));
}

TEST(SheetViewTest, KeysSaveOnlyANamedCollectionAndEscapeCancels)
{
    const QString dir = qmtest::makeTempDir("keys");
    CollectionStore store(dir, qm::PromptQueue::shared(), {});
    CollectionEditorModel model;
    model.setStore(&store);
    int done = 0, dismissed = 0;
    QObject::connect(&model, &CollectionEditorModel::done, [&] { ++done; });
    QObject::connect(&model, &CollectionEditorModel::dismissed, [&] { ++dismissed; });

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Quillmoor/Collections/CollectionEditorSheet.qml")));
    // The model is passed as an initial property, so the sheet's bindings already have it while
    // the component is being created.
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(470, 266);
    auto* sheet = qobject_cast<QQuickItem*>(root.get());
    // This sets the visual parent only. The sheet is still owned by root, which is declared after
    // the engine and so is destroyed before it.
    sheet->setParentItem(window.contentItem());
    // The keys reach the editor through the main window's presenter while its request is the head.
    qm::PresenterKeys keys;
    keys.setParentItem(window.contentItem());
    qm::WindowPresenter& presenter = qm::WindowPresenter::of(qm::Browser::shared());
    presenter.present(QStringLiteral("shared"), true);
    window.show();
    ASSERT_TRUE(qmtest::waitUntil([&] { return window.isExposed(); }));

    auto* save = sheet->findChild<QQuickItem*>("saveButton");
    auto* name = sheet->findChild<QQuickItem*>("nameField");
    ASSERT_TRUE(save && name);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->property("text").toString(), "Create");
    // The name field is expected to take focus by itself. Keys sent earlier could miss it.
    ASSERT_TRUE(qmtest::waitUntil([&] { return name->hasActiveFocus(); }));

    // sendEvent delivers straight to the window and returns when the event has been handled, so
    // counters can be checked right after a press.
    const auto press = [&](int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QGuiApplication::sendEvent(&window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QGuiApplication::sendEvent(&window, &up);
    };
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(done, 0);
    // Qt's codes for letter keys equal the upper-case characters, so 'r' is sent as key 'R', while
    // the text carries the case that was typed.
    for (QChar c : QString("Trips"))
        press(c.toUpper().unicode(), QString(c));
    EXPECT_EQ(model.name(), "Trips");
    EXPECT_TRUE(save->isEnabled());
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(done, 1);
    ASSERT_EQ(store.count(), 1);
    EXPECT_EQ(store.collections()[0].name, "Trips");
    // Nothing here unloads the sheet after saving, so Escape still reaches it and counts as a
    // dismissal.
    press(Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    // The presenter belongs to the shared browser and outlives this test, so the request is
    // withdrawn under the same name it was presented with.
    presenter.withdraw(QStringLiteral("shared"));
    store.drain();
}
