/*
 * Connects the views' cover interfaces to the program's shared cover services. Two adapters
 * translate between the views' types and those of the picker, the cover colours and the collection
 * store, and keep no data of their own. Requests go through an adapter to a shared service, and
 * answers come back directly or through a callback, converted on the way. installCoverSources()
 * hands both adapters to the views, so it must run before a view asks for a cover.
 */
#include "App/CoverWiring.h"

#include "Core/Covers/CoverAccent.h"
#include "Core/Covers/CoverAnalysis.h"
#include "Core/Covers/CoverPicker.h"
#include "Core/Stores/CollectionStore.h"
#include "Views/Components/CollectionCoverModel.h"
#include "Views/Components/CoverSource.h"

#include <QPointer>

namespace qm {

namespace {

// Keeps the order and number of covers. A style other than page becomes picture, so a style added
// to the picker needs its own case here and in pickerCovers().
QList<Cover> viewCovers(const CoverPicker::Covers& covers)
{
    QList<Cover> out;
    out.reserve(covers.size());
    for (const CoverPicker::Cover& c : covers)
        out.append({c.item, c.style == CoverPicker::Style::page ? Cover::Style::page : Cover::Style::picture});
    return out;
}

// The way back for covers the views hand in, so that the colour service is asked about the same
// items and styles the picker chose.
CoverPicker::Covers pickerCovers(const QList<Cover>& covers)
{
    CoverPicker::Covers out;
    out.reserve(covers.size());
    for (const Cover& c : covers)
        out.append({c.item, c.style == Cover::Style::page ? CoverPicker::Style::page : CoverPicker::Style::picture});
    return out;
}

// Flattens the nested colour field into side and rgba; publish() rebuilds it from these two. No
// reading stays no reading.
std::optional<CoverSourceReading> viewReading(const std::optional<CoverReading>& reading)
{
    if (!reading)
        return std::nullopt;
    return CoverSourceReading{reading->tone, reading->palette, reading->field.side, reading->field.rgba};
}

// The folder cover's questions, answered by the shared cover picker and cover colours.
class ProgramCoverSource final : public CoverSource {
public:
    std::optional<QList<Cover>> remembered(const QList<FileItem>& candidates) override
    {
        const auto covers = CoverPicker::shared().remembered(candidates);
        // An empty optional means nothing is remembered, which differs from a remembered list that
        // happens to be empty.
        return covers ? std::optional<QList<Cover>>(viewCovers(*covers)) : std::nullopt;
    }
    void covers(const QList<FileItem>& candidates, QObject* context, std::function<void(QList<Cover>)> done) override
    {
        // The callback is moved into the wrapper, which converts the picker's covers before
        // passing them on. It is called without a check, so done must hold a function.
        CoverPicker::shared().covers(candidates, context,
                                     [done = std::move(done)](CoverPicker::Covers chosen) { done(viewCovers(chosen)); });
    }
    std::optional<std::optional<CoverSourceReading>> rememberedReading(const QList<Cover>& covers) override
    {
        // The two levels of optional say different things: an empty outer value means no answer is
        // remembered, while a filled one may hold an empty reading. Returning viewReading()
        // directly keeps that difference, because its whole result becomes the inner value.
        const auto remembered = CoverAccent::shared().remembered(pickerCovers(covers));
        if (!remembered)
            return std::nullopt;
        return viewReading(*remembered);
    }
    void reading(const QList<Cover>& covers, int side, QObject* context,
                 std::function<void(std::optional<CoverSourceReading>)> done) override
    {
        CoverAccent::shared().reading(pickerCovers(covers), side, context,
                                      [done = std::move(done)](std::optional<CoverReading> r) { done(viewReading(r)); });
    }
    std::optional<CoverSourceReading> readingOfMark(quint32 rgb) override
    {
        // A mark is a single colour, so its reading is computed directly from rgb without going
        // through the shared cover colours.
        return viewReading(CoverAnalysis::reading(rgb));
    }
    std::optional<CoverSourceReading> readingOfPicture(const QImage& picture) override
    {
        return viewReading(CoverAccent::shared().reading(picture));
    }
    std::shared_ptr<void> showCovers() override { return CoverPicker::shared().showCovers(); }
    void publish(const std::optional<CoverSourceReading>& reading) override
    {
        // No reading clears tone, palette and field together, so colours of an earlier cover do
        // not stay behind.
        if (!reading) {
            CoverAccent::shared().set(std::nullopt, {}, std::nullopt);
            return;
        }
        const CoverField field{reading->side, reading->rgba};
        // Tone and palette are published even when the field is not usable; only the field is then
        // left out.
        CoverAccent::shared().set(reading->tone, reading->palette,
                                  field.isUsable() ? std::optional<CoverField>(field) : std::nullopt);
    }
};

// The collection cover's pictures, kept by the collection store in its own "Covers" folder.
class ProgramCollectionCovers final : public CollectionCoverStore {
public:
    std::optional<QImage> cover(const QUuid& id) override { return store().cover(id); }
    void setCover(const QUuid& id, const QString& path, std::function<void(bool)> done) override
    {
        store().setCover(id, path, std::move(done));
    }
    void removeCover(const QUuid& id) override { store().removeCover(id); }
    // Each connection keeps its own copy of the callback. Both end when context is destroyed, and
    // there is no other way to stop them here, so context should live no longer than whatever the
    // callback touches.
    void onChanged(QObject* context, std::function<void(const QUuid&)> changed) override
    {
        // A decode that finished (the picture is now at hand) and a cover set or removed alike.
        QObject::connect(&store(), &CollectionStore::coverReady, context, changed);
        QObject::connect(&store(), &CollectionStore::coverChanged, context, changed);
    }

private:
    // Looked up on each call, so the adapter holds no reference to the store.
    static CollectionStore& store() { return CollectionStore::shared(); }
};

} // namespace

void installCoverSources()
{
    // The views share ownership of the adapters through these pointers, so nothing has to be kept
    // or freed here.
    CoverSource::setShared(std::make_shared<ProgramCoverSource>());
    CollectionCoverStore::setShared(std::make_shared<ProgramCollectionCovers>());
}

} // namespace qm
