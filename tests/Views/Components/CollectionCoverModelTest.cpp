/*
 * Checks how the cover model handles dropped files, the file chooser and removal, using a store
 * held in memory and a scripted chooser. Drops and chosen files both end in the store's
 * setCover(), and the test compares the paths the store was offered with the model's state and its
 * change signal. The store and the chooser are installed through static setters, so they are put
 * back at the end.
 */
#include "support/TestSupport.h"

#include "Views/Components/CollectionCoverModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>

using namespace qm;

namespace {

// Covers in memory; only paths ending in ".png" count as pictures.
class FakeStore : public CollectionCoverStore {
public:
    std::map<QUuid, QImage> covers;
    // Every path offered, refused ones included, so a test can tell "offered and refused" from
    // "never offered".
    QStringList asked;
    // Registered callbacks are kept but not called, so the change signals counted below come from
    // the model's own actions.
    std::vector<std::function<void(const QUuid&)>> listeners;

    std::optional<QImage> cover(const QUuid& id) override
    {
        auto found = covers.find(id);
        return found == covers.end() ? std::nullopt : std::optional(found->second);
    }
    // Answers before it returns, so the test can check the result right after a drop. A refused
    // path leaves an earlier cover in place.
    void setCover(const QUuid& id, const QString& path, std::function<void(bool)> done) override
    {
        asked.append(path);
        const bool image = path.endsWith(QStringLiteral(".png"));
        if (image) {
            QImage picture(4, 4, QImage::Format_ARGB32);
            picture.fill(Qt::red);
            covers[id] = picture;
        }
        done(image);
    }
    void removeCover(const QUuid& id) override { covers.erase(id); }
    void onChanged(QObject*, std::function<void(const QUuid&)> changed) override { listeners.push_back(changed); }
};

} // namespace

TEST(CollectionCover, ChooseDropAndRemove)
{
    auto store = std::make_shared<FakeStore>();
    CollectionCoverStore::setShared(store);
    const QUuid id = QUuid::createUuid();
    CollectionCoverModel model;
    model.setCollectionId(id.toString());
    QSignalSpy changed(&model, &CollectionCoverModel::coverChanged);
    EXPECT_FALSE(model.hasCover());

    // A web link is passed over; of three files only the first is offered; a text file is refused.
    model.drop({QUrl(QStringLiteral("https://example.org/a.png")), QUrl::fromLocalFile(QStringLiteral("/p/notes.txt")),
                QUrl::fromLocalFile(QStringLiteral("/p/b.png"))});
    EXPECT_EQ(store->asked, QStringList{QStringLiteral("/p/notes.txt")});
    EXPECT_FALSE(model.hasCover());
    EXPECT_EQ(changed.count(), 0);

    model.drop({QUrl::fromLocalFile(QStringLiteral("/p/one.png")), QUrl::fromLocalFile(QStringLiteral("/p/two.png"))});
    EXPECT_EQ(store->asked.last(), QStringLiteral("/p/one.png"));
    EXPECT_TRUE(model.hasCover());
    EXPECT_EQ(changed.count(), 1);

    // The chooser: cancelled changes nothing; a chosen picture is stored.
    QStringList prompts;
    // Empty means the chooser was cancelled. The chooser captures this by reference, so assigning
    // a path changes what the next choose() gets.
    std::optional<QString> answer;
    CollectionCoverModel::setChooser([&](const QString& prompt, const QString& message) {
        prompts << prompt << message;
        return answer;
    });
    // Emptied directly in the store, without the model being told, so the next picture has to come
    // from the chooser.
    store->covers.clear();
    model.remove(); // already gone in the store: nothing to remove here
    model.choose();
    EXPECT_EQ(prompts, (QStringList{"Choose Cover", "Pick an image to use as this collection's cover."}));
    answer = QStringLiteral("/p/three.png");
    model.choose();
    EXPECT_EQ(store->asked.last(), QStringLiteral("/p/three.png"));
    EXPECT_TRUE(model.hasCover());

    model.remove();
    EXPECT_FALSE(model.hasCover());
    EXPECT_TRUE(store->covers.empty());

    // The chooser refers to locals of this test, so it must be cleared before they go out of
    // scope.
    CollectionCoverModel::setChooser({});
    CollectionCoverStore::setShared(nullptr);
}
