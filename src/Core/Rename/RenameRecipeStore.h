#pragma once

// The saved rename pipelines, under "QVR.renameRecipes" in user defaults (a JSON array of recipes,
// each with its id, name and steps). Saving under a name that matches a saved recipe ignoring case
// replaces that recipe's steps and keeps its name, id and place; an empty pipeline saves nothing.
//
// Main thread only; writes the user defaults directly. Stored data that cannot be read is copied
// once, unchanged, to "QVR.renameRecipes.unreadable" (an earlier copy is kept) before anything can
// overwrite it; the recipes that still decode are kept, the others left out.

#include "Core/Rename/RenameStep.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace qm {

class Defaults;

class RenameRecipeStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names NOTIFY recipesChanged)

public:
    static inline const QString key = QStringLiteral("QVR.renameRecipes");

    explicit RenameRecipeStore(Defaults& store, QObject* parent = nullptr);

    static RenameRecipeStore& shared();
    static void resetShared();

    const QList<RenameRecipe>& recipes() const { return m_recipes; }
    // Assigning does not write the list.
    void setRecipes(QList<RenameRecipe> recipes);
    QStringList names() const;

    void save(const QString& name, const QList<RenameStep>& steps);
    void remove(const QUuid& id);

Q_SIGNALS:
    void recipesChanged();

private:
    void load();
    void persist();

    Defaults& m_store;
    QList<RenameRecipe> m_recipes;
};

} // namespace qm
