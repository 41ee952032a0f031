#include "Models/NameTypes.h"

#include <QStringList>

#include <gtest/gtest.h>

// Answers kept per ending must never differ from the database's own answer, whatever order names
// arrive in: compound endings, case-sensitive endings, whole-name and wildcard patterns, names that
// are nothing but an ending, and letters whose lower case is ASCII.
TEST(NameTypes, KeptAnswersEqualTheDatabase)
{
    const QStringList names = {
        QStringLiteral("a.gz"), QStringLiteral("b.tar.gz"), QStringLiteral("c.TAR.GZ"), QStringLiteral("d.Gz"),
        QStringLiteral("x.c"), QStringLiteral("x.C"), QStringLiteral("y.c"), QStringLiteral("y.C"),
        QStringLiteral("notes.txt"), QStringLiteral("NOTES.TXT"), QStringLiteral(".txt"), QStringLiteral("txt"),
        QStringLiteral("Makefile"), QStringLiteral("makefile"), QStringLiteral("Makefile.am"), QStringLiteral("GNUmakefile"),
        QStringLiteral("README"), QStringLiteral("README.md"), QStringLiteral("readme.txt"), QStringLiteral("other.md"),
        QStringLiteral("CMakeLists.txt"), QStringLiteral("libfoo.so.1"), QStringLiteral("libfoo.so"), QStringLiteral("ls.1"),
        QStringLiteral("page.1"), QStringLiteral("001.vdr"), QStringLiteral("a.vdr"), QStringLiteral("icon.anim3"),
        QStringLiteral("backup~"), QStringLiteral("~"), QStringLiteral("plain"), QStringLiteral("Item 12-34"),
        QStringLiteral("photo.JPG"), QStringLiteral("photo.jpg"), QStringLiteral("photo.jPg"), QStringLiteral("song.flac"),
        QStringLiteral("étude.PDF"), QStringLiteral("archive.\u212Aey"), QStringLiteral("archive.key"),
        QStringLiteral("\u0130NSTALL"), QStringLiteral("INSTALL"), QStringLiteral("core"), QStringLiteral("core.py"),
        QStringLiteral("x.tar.bz2"), QStringLiteral("x.bz2"), QStringLiteral("pom.xml"), QStringLiteral("other.xml"),
        QStringLiteral("name."), QStringLiteral("."), QStringLiteral("a.b.c.d"), QStringLiteral("weird:name.txt"),
    };
    for (int round = 0; round < 2; ++round) { // the second round reads kept answers only
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(qm::NameTypes::contentType(name), qm::NameTypes::askDatabase(name));
        }
    }
    // Reverse order: the first name of each ending differs, the answers must not.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        SCOPED_TRACE(it->toStdString());
        EXPECT_EQ(qm::NameTypes::contentType(*it), qm::NameTypes::askDatabase(*it));
    }
    EXPECT_EQ(qm::NameTypes::contentType(QStringLiteral("z.txt")), QStringLiteral("text/plain"));
}
