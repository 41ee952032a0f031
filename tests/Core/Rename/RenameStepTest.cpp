/*
 * Checks rename steps as values: the sentence a step gives for itself, and its trip to JSON and
 * back, where numbers are brought into range and malformed steps are refused. The recipe store
 * builds on that reading, so one refused step costs its whole recipe while the other recipes still
 * load from the same Defaults.
 */
#include "Core/Rename/RenameRecipeStore.h"
#include "Core/Rename/RenameStep.h"
#include "Platform/Defaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using qm::RenameRecipeStore;
using qm::RenameStep;
using Kind = RenameStep::Kind;

TEST(RenameStep, SummariesReadAsTheCardShowsThem)
{
    // Starts from the defaults of the kind, so a row sets just the fields its sentence depends on.
    const auto with = [](Kind kind, const std::function<void(RenameStep&)>& edit) {
        RenameStep s = RenameStep::make(kind);
        edit(s);
        return s;
    };
    const struct {
        const char* name;
        RenameStep step;
        QString expected;
    } cases[] = {
        {"find, empty", with(Kind::find, [](auto& s) { s.replace = "x"; }), "Replace “…” with “x”"},
        {"find, regex", with(Kind::find, [](auto& s) { s.find = "a"; s.useRegex = true; }),
         "Replace “a” with “” · regular expression"},
        {"sequence at the end", RenameStep::make(Kind::sequence), "Number from 1, 3 digits, at the end"},
        {"sequence at the start", with(Kind::sequence, [](auto& s) { s.atEnd = false; }), "Number from 1, 3 digits, at the start"},
        {"new pattern", RenameStep::make(Kind::pattern), "{name}"},
        {"cleared pattern", with(Kind::pattern, [](auto& s) { s.text.clear(); }), "{name}"},
        {"no extension", RenameStep::make(Kind::setExtension), "Leave the extension"},
        {"jpg", with(Kind::setExtension, [](auto& s) { s.text = "jpg"; }), "Change the extension to .jpg"},
        {"trim", with(Kind::trim, [](auto& s) { s.trimLeading = 2; }), "Remove 2 from the start and 0 from the end"},
        {"date", with(Kind::insertDate, [](auto& s) { s.atEnd = false; }), "yyyy-MM-dd (date modified) at the start"},
        {"case", with(Kind::changeCase, [](auto& s) { s.caseMode = RenameStep::CaseMode::title; }), "Title Case"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.step.summary(), c.expected);
    }
}

TEST(RenameStep, StoredNumbersAreClampedAndBadStepsRefused)
{
    RenameStep step = RenameStep::make(Kind::sequence);
    QJsonObject o = step.toJson();
    // fromJson refuses a step without atEnd, so a field added to the stored shape needs thought
    // for recipes already saved; the count makes such a change visible.
    EXPECT_EQ(o.size(), 16);
    EXPECT_EQ(RenameStep::fromJson(o), step);

    // 9.0e15 is a whole number that a double holds exactly, so it counts as out of range and comes
    // down to 100000. Being too big is not malformed, unlike the 1.5 further down, which is
    // refused.
    o["start"] = 9.0e15;
    o["padding"] = 1000000000.0;
    o["trimLeading"] = -5;
    o["trimTrailing"] = 5000;
    const auto clamped = RenameStep::fromJson(o);
    ASSERT_TRUE(clamped);
    EXPECT_EQ(clamped->start, 100000);
    EXPECT_EQ(clamped->padding, 8);
    EXPECT_EQ(clamped->trimLeading, 0);
    EXPECT_EQ(clamped->trimTrailing, 200);

    const struct {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
    } bad[] = {
        {"no atEnd", [](QJsonObject& j) { j.remove("atEnd"); }},
        {"unknown kind", [](QJsonObject& j) { j["kind"] = "rot13"; }},
        {"a fraction", [](QJsonObject& j) { j["start"] = 1.5; }},
        {"a flag as text", [](QJsonObject& j) { j["enabled"] = "yes"; }},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        // A fresh valid object for each row, so that the one spoiled key is the sole reason for
        // the refusal.
        QJsonObject j = step.toJson();
        c.spoil(j);
        EXPECT_FALSE(RenameStep::fromJson(j));
    }
}

TEST(RenameRecipes, SavingMatchesNamesIgnoringCaseAndUnreadableDataIsKeptOnce)
{
    qm::Defaults defaults(qmtest::makeTempDir("recipes") + "/defaults.plist");
    const QList<RenameStep> one{RenameStep::make(Kind::prefix)};
    const QList<RenameStep> two{RenameStep::make(Kind::suffix), RenameStep::make(Kind::trim)};
    {
        RenameRecipeStore store(defaults);
        store.save("Photos", one);
        store.save("Other", one);
        // Matches Photos without regard to case: the steps are replaced, while the first spelling
        // and its place in the list stay.
        store.save("photos", two);
        // A recipe without steps is not stored.
        store.save("Empty", {});
        ASSERT_EQ(store.names(), (QStringList{"Photos", "Other"}));
        EXPECT_EQ(store.recipes()[0].steps, two);
        store.remove(QUuid::createUuid());   // gone already: the list stays
        EXPECT_EQ(store.names().size(), 2);
    }
    EXPECT_EQ(RenameRecipeStore(defaults).recipes().size(), 2) << "read back";

    // One recipe with a step that lacks a key: the others load, the bytes are kept aside once.
    const QByteArray stored = *defaults.dataValue(RenameRecipeStore::key);
    QJsonArray list = QJsonDocument::fromJson(stored).array();
    QJsonObject recipe = list[1].toObject();
    QJsonArray steps = recipe["steps"].toArray();
    QJsonObject step = steps[0].toObject();
    step.remove("atEnd");
    // The JSON accessors return copies, so the changed step must be put back into the array, the
    // array into the recipe and the recipe into the list.
    steps[0] = step;
    recipe["steps"] = steps;
    list[1] = recipe;
    const QByteArray spoiled = QJsonDocument(list).toJson();
    defaults.setValue(RenameRecipeStore::key, spoiled);
    {
        RenameRecipeStore store(defaults);
        EXPECT_EQ(store.names(), QStringList{"Photos"});
        EXPECT_EQ(defaults.dataValue(RenameRecipeStore::key + ".unreadable"), spoiled);
        // Saving overwrites the main key with what was loaded plus New, which is why the
        // unreadable bytes need a key of their own.
        store.save("New", one);
    }
    defaults.setValue(RenameRecipeStore::key, QByteArray("garbage"));
    RenameRecipeStore again(defaults);
    // Bytes that are no JSON give an empty list, and they do not replace the copy set aside
    // earlier.
    EXPECT_TRUE(again.recipes().isEmpty());
    EXPECT_EQ(defaults.dataValue(RenameRecipeStore::key + ".unreadable"), spoiled) << "the first copy stays";
}
