#include "Platform/NativePath.h"

#include <gtest/gtest.h>

using namespace qm;

// Names keep their bytes through text: valid UTF-8 reads as its characters, any other byte as an
// escape, and encoding gives the same bytes back.
TEST(NativePath, EveryNameSurvivesTheRoundTripAndStaysDistinct)
{
    struct Case {
        const char* trace;
        QByteArray bytes;
        QString text;   // empty: only the round trip is checked
    };
    const Case cases[] = {
        {"plain", "notes.txt", QStringLiteral("notes.txt")},
        {"UTF-8", "caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        {"a character outside the basic plane", "\xf0\x9f\x92\x80", QString::fromUtf8("\xf0\x9f\x92\x80")},
        {"one invalid byte", "x\xff", QStringView(u"x\xdcff").toString()},
        {"a cut sequence", "cut\xe2\x82", QStringView(u"cut\xdce2\xdc82").toString()},
        {"an overlong slash", "a\xc0\xaf", QStringView(u"a\xdcc0\xdcaf").toString()},
        {"an encoded surrogate", "\xed\xb2\x80", QStringView(u"\xdced\xdcb2\xdc80").toString()},
        {"Latin-1 text", "Gr\xfc\xdf", QStringView(u"Gr\xdcfc\xdcdf").toString()},
        {"after a supplementary character", "\xf0\x9f\x92\x80\x80", {}},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const QString text = NativePath::decode(c.bytes);
        if (!c.text.isNull()) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_EQ(NativePath::encode(text), c.bytes);
    }
    EXPECT_NE(NativePath::decode("x\xff"), NativePath::decode("x\xfe"));
    EXPECT_NE(NativePath::decode("x\xff"), NativePath::decode("x\xef\xbf\xbd"));   // not the replacement character
    // The low half of a real pair in the escape range stays part of its character.
    EXPECT_FALSE(NativePath::hasEscapes(QString::fromUtf8("\xf0\x9f\x92\x80")));
    EXPECT_TRUE(NativePath::hasEscapes(NativePath::decode("x\xff")));
    EXPECT_EQ(NativePath::display(NativePath::decode("x\xff.txt")), QStringView(u"x\xfffd.txt").toString());
}

// File URLs carry a name's bytes percent-encoded, so a name that is not UTF-8 comes back whole; for
// UTF-8 names they are the URLs Qt itself makes.
TEST(NativePath, FileUrlsKeepTheBytes)
{
    struct Case {
        const char* trace;
        QByteArray bytes;
        QByteArray encoded;
    };
    const Case cases[] = {
        {"plain", "/home/ann/notes.txt", "file:///home/ann/notes.txt"},
        {"reserved characters", "/a b/50%#?.txt", "file:///a%20b/50%25%23%3F.txt"},
        {"UTF-8", "/caf\xc3\xa9", "file:///caf%C3%A9"},
        {"one invalid byte", "/x\xff", "file:///x%FF"},
        {"Latin-1 folder and file", "/Gr\xfc\xdf/\xe9t\xe9", "file:///Gr%FC%DF/%E9t%E9"},
        {"two leading slashes", "//srv/x", "file:////srv/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const QString path = NativePath::decode(c.bytes);
        const QUrl url = NativePath::fileUrl(path);
        EXPECT_EQ(url.toEncoded(), c.encoded);
        EXPECT_TRUE(url.isLocalFile());
        EXPECT_EQ(NativePath::encode(NativePath::localPath(url)), c.bytes);
        if (!NativePath::hasEscapes(path) && !c.bytes.startsWith("//")) {
            EXPECT_EQ(url, QUrl::fromLocalFile(path));
        }
    }
    EXPECT_EQ(NativePath::localPath(QUrl("file://localhost/x%FF")), NativePath::decode("/x\xff"));
    EXPECT_EQ(NativePath::localPath(QUrl("file://srv/share/a")), "//srv/share/a");
    EXPECT_TRUE(NativePath::localPath(QUrl("https://example.org/a")).isEmpty());
}
