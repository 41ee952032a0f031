/*
 * Runs small helpers of the index over tables of inputs: telling a screenshot or recording by its
 * name, finding the project behind a DerivedData folder, and classifying a file's extension. The
 * first two answer with an optional, so a refusal is checked as an empty one. The extension checks
 * compare addresses in the calling thread's table instead, so no reference may be kept past the
 * emptying at the end of a round.
 */
#include "Core/Index/DerivedDataLink.h"
#include "Core/Index/FolderReading.h"
#include "Core/Index/ScreenCapture.h"
#include "Platform/PropertyList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qm;

// Name and file kind must agree: "Screen Recording 1.mov" given as an image is nothing, while
// "CleanShot 2024" is a recording as a video and a screenshot as an image.
TEST(ScreenCapture, NamesAndKinds)
{
    using K = ScreenCapture::Kind;
    struct Case {
        QString name;
        const char* kind;
        std::optional<K> expected;
    } cases[] = {
        {"Screenshot 2024-05-01 at 10.00.00.png", "image", K::screenshot},
        {"Screen Shot 2019-01-01.png", "image", K::screenshot},
        {"screenshot 2024.png", "image", std::nullopt},
        {"Screenshots.png", "image", std::nullopt},
        {"Screenshot from 2024-05-01 10-00-00.png", "image", K::screenshot},
        {"Screenshot_20240501.png", "image", K::screenshot},
        {"Screen Recording 2024.mov", "video", K::recording},
        {"Screencast from 2024-05-01.webm", "video", K::recording},
        {"CleanShot 2024.mp4", "video", K::recording},
        {"CleanShot 2024.png", "image", K::screenshot},
        {QString::fromUtf8("Sk\u00e4rmavbild 1.png"), "image", K::screenshot},
        {QString::fromUtf8("Ska\u0308rminspelning 1.mov"), "video", K::recording},   // decomposed
        {"Screen Recording 1.mov", "image", std::nullopt},
        {"Screenshot 1.pdf", "document", std::nullopt},
        {"", "image", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ScreenCapture::kind(c.name, QString::fromLatin1(c.kind)), c.expected);
    }
}

// The answer is the folder that holds the workspace: a path ending in Shop.xcworkspace gives its
// parent, while a path to a plain folder is returned as it is.
TEST(DerivedDataLink, WorkspaceFolders)
{
    const QString root = qmtest::makeTempDir("dd");
    // The write is checked here because a missing info.plist could also give no answer, and the
    // refusals below would then pass for the wrong reason.
    auto info = [&](const QString& folder, const QByteArray& bytes) {
        EXPECT_TRUE(qmtest::writeFile(root + "/" + folder + "/info.plist", bytes));
        return root + "/" + folder;
    };
    const QByteArray binary = PropertyList::encode(QVariantMap{{"WorkspacePath", "/Users/u/Code/Shop/Shop.xcworkspace"}});
    // Another key stands ahead of WorkspacePath, so the value has to be found by its key and not
    // by its place.
    const QByteArray xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Other</key><string>x</string>"
                           "<key>WorkspacePath</key><string>/Users/u/Code/Tool</string></dict></plist>";
    EXPECT_EQ(DerivedDataLink::workspaceFolder(info("DerivedData/Shop-abcdefghij", binary)),
              std::optional<QString>("/Users/u/Code/Shop"));
    EXPECT_EQ(DerivedDataLink::workspaceFolder(info("DerivedData/Tool-abcdefghij", xml)),
              std::optional<QString>("/Users/u/Code/Tool"));
    // The same bytes were accepted above, so it is the parent folder's name that decides.
    EXPECT_FALSE(DerivedDataLink::workspaceFolder(info("Other/Shop-abcdefghij", binary)));
    EXPECT_FALSE(DerivedDataLink::workspaceFolder(info("DerivedData/Empty-abcdefghij", "")));
    // 65537 bytes is one more than 64 KiB.
    EXPECT_FALSE(DerivedDataLink::workspaceFolder(info("DerivedData/Big-abcdefghij", QByteArray(65537, ' '))));
    EXPECT_FALSE(DerivedDataLink::workspaceFolder(info("DerivedData/Bad-abcdefghij", "bplist00garbage")));
    EXPECT_FALSE(DerivedDataLink::workspaceFolder(
        info("DerivedData/Num-abcdefghij", PropertyList::encode(QVariantMap{{"WorkspacePath", 3}}))));

    // The name is cut at its last hyphen, since a project's own name may hold others: twelve
    // lower-case letters go, "My-App" stays. With nothing ahead of that hyphen there is no
    // project.
    EXPECT_EQ(DerivedDataLink::projectName("My-App-abcdefghijkl"), std::optional<QString>("My-App"));
    EXPECT_FALSE(DerivedDataLink::projectName("App-abcdefg"));     // 7 characters are too few
    EXPECT_FALSE(DerivedDataLink::projectName("App-abcdefgH"));    // upper case is no hash
    EXPECT_FALSE(DerivedDataLink::projectName("-abcdefghij"));
}

// A file name's extension is classified as its lower-cased extension looked up as text: the very
// same remembered entry, whether found by the packed characters of a short ASCII extension or not,
// and again once the thread's table was emptied.
TEST(KnownExtensions, ANameGivesTheFactsOfItsLowerCasedExtension)
{
    struct Case {
        const char* name;
        const char* kindExtension;   // nullptr: not checked beyond the entry
    };
    const Case cases[] = {
        {"photo.JPG", "image|jpg"},
        {"photo.jpg", "image|jpg"},
        {"Report.Pdf", "document|pdf"},
        {"archive.tar.GZ", nullptr},
        {"notes", ""},
        {".profile", ""},
        {"name.", ""},
        {"a.b.c", nullptr},
        {"file.abcdefgh", nullptr},    // eight characters: the longest packed
        {"file.abcdefghi", nullptr},   // nine: looked up as text
        {"R\u00e9sum\u00e9.DOCX", "document|docx"},
        {"file.\u00c9T\u00c9", nullptr},   // not ASCII: looked up as text
        {"build.LOG", nullptr},
        {"data.1", nullptr},
        {"file. txt", nullptr},
        {"", ""},
        {"x", ""},
        {"two..dots", nullptr},
        {"ends..", ""},
    };
    folders::KnownExtensions& known = folders::KnownExtensions::here();
    // The second round starts from the table as forgetIfMany left it, so its entries are compared
    // only with each other.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        for (const Case& c : cases) {
            const QString name = QString::fromUtf8(c.name);
            QString buffer;
            const folders::ExtensionFacts& asText = known.of(IndexScope::lowerExtension(name, buffer));
            const folders::ExtensionFacts& byName = known.ofName(name);
            // Equal addresses show that both lookups reach one entry; comparing contents would
            // also pass for two entries that merely look alike.
            EXPECT_EQ(&byName, &asText) << c.name;
            EXPECT_EQ(&known.ofName(name), &byName) << c.name;   // met again
            if (c.kindExtension) {
                EXPECT_EQ(byName.kindExtension, QString::fromUtf8(c.kindExtension)) << c.name;
            }
        }
        // Many extensions later the table is emptied between folders; nothing found before is used.
        for (int i = 0; i < 5000; ++i)
            known.of(QStringLiteral("x%1").arg(i));
        known.forgetIfMany();
    }
}
