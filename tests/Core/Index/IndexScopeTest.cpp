/*
 * Pins down how IndexScope turns a path and a Configuration into a decision about a folder, using
 * tables of made-up paths run through one loop per test. The string helpers come first, then the
 * whole-path verdict, then the shortcut that judges a subfolder by name and must agree with that
 * verdict. Separate tests cover the rule-based activity verdict and the file names treated as
 * transient. Most cases build their own Configuration, but the last test replaces the stored one
 * that other code in the process can read, and has to put it back.
 */
#include "Core/Index/IndexScope.h"

#include <gtest/gtest.h>

using namespace qm;
using Rule = IndexScope::Rule;
using V = IndexScope::DirectoryVerdict;

namespace {

// Passed to each Configuration built by config(), so the expected verdicts do not depend on the
// account running the tests.
const QString home = QStringLiteral("/home/me");

// The defaults give the plain setup: no rule switched off, no user folders, hidden folders not
// indexed. Rules are switched off by their string names, and a name that matches no rule is
// ignored, as the "nope" case in Verdicts checks.
IndexScope::Configuration config(QStringList off = {}, QStringList folders = {}, bool hidden = false)
{
    return IndexScope::Configuration(off, folders, hidden, home);
}

} // namespace

// Normalising only tidies slashes: runs shrink to one and a trailing one goes, except for the root
// itself. It does not resolve "." or "..", so "/a/./../b" comes back unchanged.
TEST(IndexScope, PathStrings)
{
    struct Case {
        const char* in;
        const char* normal;
        // Cut from the raw input, not from its normal form. For "/Users//me///x/" the trailing
        // slash is ignored, then "x" and one slash before it are removed, which leaves
        // "/Users//me//" with its doubled slashes. A bare name has an empty parent, while the root
        // is its own parent.
        const char* parent;
    } cases[] = {
        {"/Users//me///x/", "/Users/me/x", "/Users//me//"},
        {"/", "/", "/"},
        {"", "", ""},
        {"/a/b", "/a/b", "/a"},
        {"/a/b//", "/a/b", "/a"},
        {"/a", "/a", "/"},
        {"name", "name", ""},
        {"//", "/", "/"},
        {"/a/./../b", "/a/./../b", "/a/./.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(IndexScope::normalise(QString::fromUtf8(c.in)), QString::fromUtf8(c.normal));
        EXPECT_EQ(IndexScope::parentPath(QString::fromUtf8(c.in)), QString::fromUtf8(c.parent));
    }
    // Empty pieces between slashes are dropped, so the root has no components at all rather than
    // one empty one.
    EXPECT_EQ(IndexScope::pathComponents(u"//a//b/"), (QStringList{"a", "b"}));
    EXPECT_TRUE(IndexScope::pathComponents(u"/").isEmpty());
}

// Each verdict is compared whole: its sort, the rule behind it and, for a collapsed or user
// folder, the path of the block it belongs to. A path deep inside a block must therefore name the
// block's top, as ".../node_modules/react" names ".../node_modules".
TEST(IndexScope, Verdicts)
{
    const QString caches = home + "/Library/Developer/CoreSimulator/Caches";
    struct Case {
        const char* trace;
        QString path;
        // The hidden flag changes which answer a dotted path gets. Without it
        // "/home/me/.Trash/old" is simply hidden; with it the trash rule excludes the path, and
        // with that rule off too it becomes an ordinary user path.
        IndexScope::Configuration configuration;
        V expected;
        // Kept apart from the verdict because the two can differ under one configuration. With
        // "buildOutput" off, node_modules/react still collapses into its node_modules folder, yet
        // it now counts as activity.
        bool activity;
    } cases[] = {
        {"react inside node_modules", "/home/me/web/node_modules/react", config(),
         V::collapsed("/home/me/web/node_modules", Rule::buildOutput), false},
        {"node_modules with build output off", "/home/me/web/node_modules/react", config({"buildOutput"}),
         V::collapsed("/home/me/web/node_modules", Rule::buildOutput), true},
        {"DerivedData itself", "/home/me/x/DerivedData", config(), V::excluded(Rule::buildOutput), false},
        {"inside DerivedData project", "/home/me/x/DerivedData/App-abc/Build", config(),
         V::collapsed("/home/me/x/DerivedData/App-abc", Rule::buildOutput), false},
        {"hidden child of DerivedData", "/home/me/x/DerivedData/.tmp", config(), V::hidden(), false},
        {"node_modules in hidden .cache", "/home/me/.cache/node_modules", config(), V::hidden(), false},
        {"node_modules in .cache, hidden indexed", "/home/me/.cache/node_modules", config({}, {}, true),
         V::collapsed("/home/me/.cache/node_modules", Rule::buildOutput), false},
        {".next while hidden not indexed", "/home/me/site/.next/cache", config(),
         V::collapsed("/home/me/site/.next", Rule::buildOutput), false},
        {"inside a photos library, any case", "/home/me/Pics/Lib.PhotosLibrary/x", config(),
         V::collapsed("/home/me/Pics/Lib.PhotosLibrary", Rule::mediaLibraries), false},
        {"package inside a user folder", "/home/me/Out/Tool.app/Contents", config({}, {"/home/me/Out"}),
         V::collapsed("/home/me/Out/Tool.app", Rule::packages), false},
        {"user folder beats library", "/home/me/.config/keep/x", config({}, {"/home/me/.config/keep"}, true),
         V::userFolder("/home/me/.config/keep"), false},
        {"first user folder in list order wins", "/home/me/a/b/c", config({}, {"/home/me/a/b", "/home/me/a"}),
         V::userFolder("/home/me/a/b"), false},
        {"user folder given unnormalised", "/home/me/a//b/", config({}, {"/home/me/a/"}),
         V::userFolder("/home/me/a"), false},
        {"user folder is not a name prefix", "/home/me/ab", config({}, {"/home/me/a"}), V::user(), true},
        {"Trash with hidden indexed", "/home/me/.Trash/old", config({}, {}, true), V::excluded(Rule::trash), false},
        {"Trash with trash rule off", "/home/me/.Trash/old", config({"trash"}, {}, true), V::user(), true},
        {"Trash with hidden not indexed", "/home/me/.Trash/old", config(), V::hidden(), false},
        // The freedesktop Trash folders: the home one (inside the library, below ".local") and the
        // two forms at a volume's top. The rule alone decides about them.
        {"home Trash", "/home/me/.local/share/Trash/files/old", config({}, {}, true), V::excluded(Rule::trash), false},
        {"home Trash, rule off", "/home/me/.local/share/Trash/files/old", config({"trash"}, {}, true), V::user(), true},
        {"home Trash, rule off, hidden inside", "/home/me/.local/share/Trash/files/.old", config({"trash"}, {}, true),
         V::excluded(Rule::hiddenFolders), false},
        {"home Trash itself", "/home/me/.local/share/Trash", config({}, {}, true), V::excluded(Rule::trash), false},
        {"home Trash, hidden not indexed", "/home/me/.local/share/Trash/files", config(), V::hidden(), false},
        {"a sibling of the home Trash", "/home/me/.local/share/Trashy", config({"trash"}, {}, true),
         V::excluded(Rule::library), false},
        {"volume Trash-uid", "/media/me/Stick/.Trash-1000/files/old", config({}, {}, true), V::excluded(Rule::trash), false},
        {"volume Trash-uid, rule off", "/media/me/Stick/.Trash-1000/files/old", config({"trash"}, {}, true), V::user(), true},
        {"volume shared Trash", "/media/me/Stick/.Trash/1000/files", config({}, {}, true), V::excluded(Rule::trash), false},
        {"volume shared Trash, rule off", "/media/me/Stick/.Trash/1000/files", config({"trash"}, {}, true), V::user(), true},
        {"not a Trash name", "/media/me/Stick/.Trash-me/files", config({"trash"}, {}, true),
         V::excluded(Rule::hiddenFolders), false},
        {"hidden folder, indexed", "/home/me/.config2/x", config({}, {}, true), V::excluded(Rule::hiddenFolders), false},
        {".github walked as hidden folder", "/home/me/p/.github", config({}, {}, true),
         V::excluded(Rule::hiddenFolders), false},
        {"library folders", "/home/me/.local/share/app", config({}, {}, true), V::excluded(Rule::library), false},
        {"library rule off falls to hidden", "/home/me/.local/share/app", config({"library"}, {}, true),
         V::excluded(Rule::hiddenFolders), false},
        {"simulator caches", caches + "/x", config(), V::collapsed(caches, Rule::buildOutput), false},
        {"plain user folder", "/home/me/Documents/Taxes", config(), V::user(), true},
        {"unknown rule names ignored", "/home/me/Documents", config({"nope", "nope"}), V::user(), true},
    };
    for (const auto& c : cases) {
        // All cases share the same two checks, so a failure's line number alone would not tell
        // which case broke.
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(IndexScope::verdict(c.path, c.configuration), c.expected);
        EXPECT_EQ(IndexScope::countsAsActivity(c.path, c.configuration), c.activity);
    }
}

// The walk judges a user folder's subfolders by name; wherever it says "user", the whole-path
// verdict must say so too, and the folders a whole-path rule catches are left to that verdict.
TEST(IndexScope, ChildrenOfUserFoldersJudgedByName)
{
    struct Case {
        const char* parent;
        const char* name;
        IndexScope::Configuration configuration;
        // False means only that the name is not enough to decide and the whole-path verdict must
        // be asked; it does not say that the folder is something other than a user folder.
        bool byName;
    } cases[] = {
        {"/home/me/Documents", "Taxes", config(), true},
        {"/home/me", "Documents", config(), true},
        {"/home/me/Documents", "Taxes", config({}, {"/home/me/Documents/Taxes"}), false},   // a user folder
        {"/home/me/Documents", "Tax", config({}, {"/home/me/Documents/Taxes"}), true},
        {"/home/me/Library/Developer/CoreSimulator", "Caches", config(), false},
        {"/home/me/.local", "share", config({"hiddenFolders"}, {}, true), false},              // the library
        {"/home/me/.local/share", "Trash", config({"hiddenFolders", "library"}, {}, true), false},
        {"/home/me/x/DerivedData", "App", config({"buildOutput"}), false},   // a project's block
        {"/home/me/x", "DerivedData", config({"buildOutput"}), false},
        {"/home/me/web", "node_modules", config({"buildOutput"}), false},
        {"/home/me/py", "venv", config({"buildOutput"}), false},
        {"/home/me/Pics", "Lib.photoslibrary", config(), false},
        {"/home/me", ".config", config({}, {}, true), false},
        {"/", "home", config(), false},
    };
    for (const auto& c : cases) {
        const QString parent = QString::fromUtf8(c.parent);
        // The root already ends in a slash, so adding another would give "//home" instead of
        // "/home".
        const QString path = (parent == u"/" ? parent : parent + u'/') + QString::fromUtf8(c.name);
        SCOPED_TRACE(path.toStdString());
        // The shortcut is given no verdict for the parent, so a case makes sense only below a
        // folder already judged "user". A case that breaks this ends the test at once, and the
        // cases after it do not run.
        ASSERT_EQ(IndexScope::verdict(parent, c.configuration), V::user());
        const bool byName = IndexScope::isUserChildOfUser(path, QString::fromUtf8(c.name), c.configuration);
        EXPECT_EQ(byName, c.byName);
        if (byName) {
            // Checked in this direction only: a wrong "yes" would skip the whole-path rules, while
            // a needless "no" merely costs the full verdict.
            EXPECT_EQ(IndexScope::verdict(path, c.configuration), V::user());
        }
    }
}

// For a path inside the simulator caches, activity() names the rule that excludes it, where
// verdict() reports the same path as collapsed into the Caches folder.
TEST(IndexScope, SimulatorCachesRuleBasedVerdict)
{
    const QString p = home + "/Library/Developer/CoreSimulator/Caches/x";
    // The components are handed over beside the path, so both must describe the same folder.
    const auto parts = IndexScope::pathComponents(p);
    EXPECT_EQ(IndexScope::activity(p, parts, config()), V::excluded(Rule::buildOutput));
    // On Linux ~/Library is no support folder, so nothing else claims it once build output is off.
    EXPECT_EQ(IndexScope::activity(p, parts, config({"buildOutput"})), V::user());
}

TEST(IndexScope, TransientNamesAndVolumeMetadata)
{
    struct Case {
        const char* name;
        bool transient;
    } names[] = {{".DS_Store", true}, {".ds_STORE", true}, {"~$report.docx", true}, {".~lock.a.odt#", true},
                 {"._photo.jpg", true}, {"SERVER.LOG", true}, {"x.crdownload", true}, {"Makefile", false},
                 {"backup.gz", false}, {"thumbs.db", true},
                 // Non-ASCII letters that fold onto ASCII ones match as Qt's case folding says.
                 {"a.\u017Fwp", true}, {"a.\u212Aog", false}, {"\u00E9t\u00E9.tmp", true}, {"a.t\u00E9mp", false},
                 {"a.lo", false}, {"a.logs", false}, {"~", false}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IndexScope::isTransientName(QString::fromUtf8(c.name)), c.transient);
    }
    // The marker folder may sit above the last component. Unlike transient names, it is matched
    // with its exact case and leading dot.
    EXPECT_TRUE(IndexScope::isVolumeMetadata(u"/media/usb/.Spotlight-V100/Store"));
    EXPECT_FALSE(IndexScope::isVolumeMetadata(u"/media/usb/.spotlight-v100/Store"));
    EXPECT_FALSE(IndexScope::isVolumeMetadata(u"/media/usb/Spotlight-V100"));
}

TEST(IndexScope, StoredConfigurationIsReplacedWhole)
{
    // Held as a copy, so that the replacement below cannot alter what is restored at the end.
    const auto before = IndexScope::Configuration::stored();
    IndexScope::Configuration::setStored(config({"trash"}, {"/x//"}));
    const auto now = IndexScope::Configuration::stored();
    EXPECT_TRUE(now.isDisabled(Rule::trash));
    // The folder was given as "/x//", so it has been brought to normal form by the time it is read
    // back.
    EXPECT_EQ(now.userFolders, QStringList{"/x"});
    // The checks above are EXPECT rather than ASSERT, so a failure still reaches this line;
    // returning early would leave the test's settings in place for later tests in the same
    // process.
    IndexScope::Configuration::setStored(before);
}
