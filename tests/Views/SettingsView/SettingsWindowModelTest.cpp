/*
 * Checks the settings window's model, a binding to one named setting and the folder chooser, with
 * a stub in place of the folder dialog. The model and the binding work on the shared AppSettings,
 * so the tests that depend on stored values call resetShared first. The chooser is shared as well,
 * and its test removes the stub at the end. Results are read both from the object under test and
 * from the shared settings, which tells what is shown apart from what was written.
 */
#include "Views/SettingsView/FolderChooser.h"
#include "Views/SettingsView/SettingBinding.h"
#include "Views/SettingsView/SettingsWindowModel.h"

#include "Core/Settings/AppSettings.h"
#include "support/QmlWarnings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace qm;

// The window's pane: read from the stored last pane, written back only on a change of pane.
TEST(SettingsWindowModel, OpensOnTheStoredPaneAndRemembersOnlyAChange)
{
    struct Case {
        // When absent, the setter is never called and the model meets a freshly reset store.
        std::optional<QString> stored;
        QString opens;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "general"},
        {QString("history"), "history"},
        {QString("no such pane"), "general"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("absent").toStdString());
        AppSettings::resetShared();
        if (c.stored)
            AppSettings::shared().setLastPane(*c.stored);
        // Read before the model exists, so the comparisons below hold it to leaving the store
        // alone even where an unknown pane makes it fall back to "general".
        const QString before = AppSettings::shared().lastPane();
        SettingsWindowModel model;
        EXPECT_EQ(model.pane(), c.opens);
        EXPECT_EQ(AppSettings::shared().lastPane(), before) << "opening writes nothing";
        model.select(QStringLiteral("not a pane"));
        EXPECT_EQ(model.pane(), c.opens);
        EXPECT_EQ(AppSettings::shared().lastPane(), before);
        // "search" differs from every pane the cases open on, so this is a real change each time
        // and must be written.
        model.select(QStringLiteral("search"));
        EXPECT_EQ(AppSettings::shared().lastPane(), "search");
    }
    // Up and Down stop at the list's ends.
    SettingsWindowModel model;
    // "about" is the last pane: a step of 1 stays there, and a step of -1 goes to its neighbour
    // "shortcuts".
    model.select(QStringLiteral("about"));
    model.step(1);
    EXPECT_EQ(model.pane(), "about");
    model.step(-1);
    EXPECT_EQ(model.pane(), "shortcuts");
    model.select(QStringLiteral("general"));
    model.step(-1);
    EXPECT_EQ(model.pane(), "general");
}

TEST(SettingsWindowModel, AResultShowsItsPaneAndEndsTheSearch)
{
    AppSettings::resetShared();
    SettingsWindowModel model;
    // One letter is kept as the query but does not start a search; "sign" does.
    model.setQuery(QStringLiteral("s"));
    EXPECT_FALSE(model.searching());
    model.setQuery(QStringLiteral("sign"));
    ASSERT_TRUE(model.searching());
    ASSERT_FALSE(model.results().isEmpty());
    EXPECT_EQ(model.results().first().toMap().value("id"), "signin");
    EXPECT_EQ(model.results().first().toMap().value("paneLabel"), "Account");
    model.setQuery(QStringLiteral("zzz"));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.nothingText(), QString::fromUtf8("Nothing matches “zzz”."));
    EXPECT_EQ(model.pane(), "general") << "the detail keeps its pane while searching";

    // The query is still "zzz" with an empty result list, so choose must find the pane from the id
    // alone, not from the rows on show.
    model.choose(QStringLiteral("signin"));
    EXPECT_EQ(model.pane(), "account");
    EXPECT_TRUE(model.query().isEmpty());
    EXPECT_EQ(AppSettings::shared().lastPane(), "account");
}

// The window's questions go to its own presenter, which answers "is something modal?".
TEST(SettingsWindowModel, QuestionsGoToTheWindowsPresenter)
{
    SettingsWindowModel model;
    EXPECT_FALSE(model.presenter().isModal());
    // The question presented last becomes the head. Withdrawing it with false brings the earlier
    // one back, so both have to be held at once.
    model.presenter().present(SettingsWindowModel::clearHistory, true);
    model.presenter().present(SettingsWindowModel::resetAll, true);
    EXPECT_TRUE(model.presenter().isModal());
    EXPECT_EQ(model.presenter().headId(), SettingsWindowModel::resetAll);
    model.presenter().present(SettingsWindowModel::resetAll, false);
    EXPECT_EQ(model.presenter().headId(), SettingsWindowModel::clearHistory);
}

TEST(SettingBinding, ReadsFollowsAndWritesOneSetting)
{
    AppSettings::resetShared();
    SettingBinding binding;
    QSignalSpy changed(&binding, &SettingBinding::valueChanged);
    binding.setSetting(QStringLiteral("alertNewFiles"));
    EXPECT_EQ(binding.value(), QVariant(AppSettings::shared().alertNewFiles()));
    // Choosing a setting may itself announce a value, so the spy is emptied to count the store's
    // change alone.
    changed.clear();
    // Negating the current value guarantees a change whatever the default is.
    AppSettings::shared().setAlertNewFiles(!AppSettings::shared().alertNewFiles());
    EXPECT_EQ(changed.size(), 1) << "a change made elsewhere shows";
    binding.assign(QVariant(false));
    EXPECT_FALSE(AppSettings::shared().alertNewFiles());

    // Numbers come from QML as reals; the setting keeps its own kind and range.
    binding.setSetting(QStringLiteral("lowSpacePercent"));
    // A double goes in and an int comes out: 15.0 is stored as 15, and the binding reads it back
    // as Int.
    binding.assign(QVariant(15.0));
    EXPECT_EQ(AppSettings::shared().lowSpacePercent(), 15);
    EXPECT_EQ(binding.value().typeId(), QMetaType::Int);

    binding.setSetting(QStringLiteral("noSuchSetting"));
    qmtest::takeQmlWarnings();
    EXPECT_FALSE(binding.value().isValid());
}

// "Add folder…" through the chooser's stub: what is new is appended once, in order; a folder
// already listed is skipped; a cancel writes nothing.
TEST(FolderChooser, AddsWhatIsNewThroughTheStub)
{
    const QStringList listed = {"/home/a", "/home/b"};
    struct Case {
        const char* name;
        QStringList picked;
        // Without a value there is nothing to write, which differs from writing the old list
        // again.
        std::optional<QStringList> written;
    };
    const std::vector<Case> cases = {
        {"two folders, one listed", {"/home/b", "/home/c"}, QStringList{"/home/a", "/home/b", "/home/c"}},
        {"two new folders", {"/x", "/y"}, QStringList{"/home/a", "/home/b", "/x", "/y"}},
        {"cancel", {}, std::nullopt},
        {"only listed ones", {"/home/a"}, std::nullopt},
    };
    FolderChooser& chooser = FolderChooser::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString askedWith;
        chooser.setAsk([&](const QString& title, FolderChooser::Done done) {
            askedWith = title;
            done(c.picked);
        });
        QSignalSpy answered(&chooser, &FolderChooser::answered);
        const int ticket = chooser.choose(QStringLiteral("Choose"));
        // The stub has already called done inside choose, yet the chooser is still asking: the
        // answer arrives later, once the caller holds the ticket to match it with.
        EXPECT_TRUE(chooser.asking());
        ASSERT_TRUE(qmtest::waitUntil([&] { return answered.size() == 1; }));
        EXPECT_FALSE(chooser.asking());
        EXPECT_EQ(askedWith, "Choose");
        EXPECT_EQ(answered.first().at(0).toInt(), ticket);
        EXPECT_EQ(FolderChooser::grown(listed, answered.first().at(1).toStringList()), c.written);
    }
    // The stub captures locals of the loop by reference, and the shared chooser outlives them, so
    // it must not keep the stub.
    chooser.setAsk({});
}
