/*
 * Keeps the rename recipes in memory and writes the whole list back as one JSON value after a save
 * or remove. The list is loaded once, in the constructor; readers then get the copy in memory.
 * Changes go through setRecipes, which signals only when the list really differs.
 */
#include "Core/Rename/RenameRecipeStore.h"

#include "Core/Settings/UnreadableStore.h"
#include "Platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace qm {

namespace {

// The slot is made on first use and handed out by reference, so creating and resetting the store
// act on the same pointer.
std::unique_ptr<RenameRecipeStore>& sharedSlot()
{
    static std::unique_ptr<RenameRecipeStore> slot;
    return slot;
}

} // namespace

RenameRecipeStore::RenameRecipeStore(Defaults& store, QObject* parent) : QObject(parent), m_store(store)
{
    load();
}

RenameRecipeStore& RenameRecipeStore::shared()
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<RenameRecipeStore>(Defaults::shared());
    return *slot;
}

void RenameRecipeStore::resetShared()
{
    // Destroys the store, so references obtained from shared() earlier must not be used
    // afterwards. The next call to shared() loads a new one.
    sharedSlot().reset();
}

void RenameRecipeStore::load()
{
    const std::optional<QJsonArray> array = UnreadableStore::jsonArray(key, m_store);
    if (!array)
        return;
    bool lost = false;
    for (const QJsonValue& value : *array) {
        // A recipe that fails to decode does not stop the ones after it.
        if (auto recipe = RenameRecipe::fromJson(value))
            m_recipes.append(std::move(*recipe));
        else
            lost = true;
    }
    // The next save writes only what decoded: the stored bytes are kept aside first.
    if (lost)
        UnreadableStore::keepUnreadable(key, m_store);
}

void RenameRecipeStore::setRecipes(QList<RenameRecipe> recipes)
{
    if (recipes == m_recipes)
        return;
    m_recipes = std::move(recipes);
    Q_EMIT recipesChanged();
}

QStringList RenameRecipeStore::names() const
{
    QStringList out;
    for (const RenameRecipe& recipe : m_recipes)
        out.append(recipe.name);
    return out;
}

void RenameRecipeStore::save(const QString& name, const QList<RenameStep>& steps)
{
    if (steps.isEmpty())
        return;
    QList<RenameRecipe> recipes = m_recipes;
    auto same = std::find_if(recipes.begin(), recipes.end(), [&name](const RenameRecipe& r) {
        return r.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (same != recipes.end())
        same->steps = steps;
    else
        recipes.append(RenameRecipe{QUuid::createUuid(), name, steps});
    // The list must be set before persist, which writes m_recipes and not this local copy.
    setRecipes(std::move(recipes));
    persist();
}

void RenameRecipeStore::remove(const QUuid& id)
{
    QList<RenameRecipe> recipes = m_recipes;
    // An unknown id removes nothing; no signal goes out then, but the list is still written.
    recipes.removeIf([&id](const RenameRecipe& r) { return r.id == id; });
    setRecipes(std::move(recipes));
    persist();
}

void RenameRecipeStore::persist()
{
    QJsonArray array;
    for (const RenameRecipe& recipe : std::as_const(m_recipes))
        array.append(recipe.toJson());
    m_store.setValue(key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace qm

#include "moc_RenameRecipeStore.cpp"
