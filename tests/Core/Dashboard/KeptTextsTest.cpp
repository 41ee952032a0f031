// The kept texts of a finished dashboard moved into one block: every string reads as before, equal
// texts share one copy, a changed string leaves the others alone, and what has no block of its own or
// is shared with another list is left where it is.
#include "DashboardFixture.h"

#include "Core/Dashboard/DashboardTexts.h"
#include "Platform/KeptTexts.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace dashtest;

namespace {

// A text made at run time, with a block of its own (as a build makes its paths).
QString made(const char* text)
{
    return QString::fromUtf8(text);
}

// The block a string's characters live in (reading it changes nothing).
const void* blockOf(const QString& text)
{
    return const_cast<QString&>(text).data_ptr().d_ptr();
}

FileEntry fileAt(const char* path)
{
    FileEntry file;
    file.path = made(path);
    file.bytes = 10;
    return file;
}

} // namespace

TEST(KeptTexts, PackedStringsReadAsBeforeShareOneBlockAndChangeAlone)
{
    QString a = made("/home/me/Movies/one.mov");
    QString b = made("/home/me/two.txt");
    QString sameAsA = a;                                  // one text held twice
    QString equal = made("/home/me/two.txt");             // b's text in a block of its own
    QString literal = QStringLiteral("/home/me/literal");   // no block of its own
    QString empty;
    const QChar* literalChars = literal.constData();
    KeptTexts texts;
    for (QString* text : {&a, &b, &sameAsA, &equal, &literal, &empty})
        texts.add(*text);
    texts.pack();
    EXPECT_EQ(literal.constData(), literalChars);   // left as it was

    struct Case {
        const QString* text;
        const char* expected;
    };
    const Case cases[] = {
        {&a, "/home/me/Movies/one.mov"}, {&b, "/home/me/two.txt"},   {&sameAsA, "/home/me/Movies/one.mov"},
        {&equal, "/home/me/two.txt"},    {&literal, "/home/me/literal"}, {&empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(*c.text, QLatin1String(c.expected));
        // Every text still ends with a zero where its characters end.
        EXPECT_EQ(c.text->utf16()[c.text->size()], u'\0');
    }
    EXPECT_EQ(a.constData(), sameAsA.constData());   // still one copy
    EXPECT_EQ(b.constData(), equal.constData());     // equal texts made apart: one copy now
    // One block holds them all: a and b are its neighbours, not separate blocks.
    EXPECT_EQ(blockOf(a), blockOf(b));

    // Changing one string copies it out; the block and the others stay as they were.
    b.append(u'!');
    a[0] = u'#';
    EXPECT_EQ(b, QLatin1String("/home/me/two.txt!"));
    EXPECT_EQ(a, QLatin1String("#home/me/Movies/one.mov"));
    EXPECT_EQ(sameAsA, QLatin1String("/home/me/Movies/one.mov"));
    EXPECT_EQ(equal, QLatin1String("/home/me/two.txt"));
}

TEST(KeptTexts, TheLastHolderOfTheBlockGrowsWithoutWritingOverNothingElse)
{
    QString first = made("/a/first");
    QString second = made("/b/second");
    KeptTexts texts;
    texts.add(first);
    texts.add(second);
    texts.pack();
    second = QString();   // first is the block's only holder now
    first.append(QStringLiteral("-and-more-than-the-block-had-room-for"));
    EXPECT_EQ(first, QLatin1String("/a/first-and-more-than-the-block-had-room-for"));
}

TEST(KeptTexts, ADashboardsListsArePackedUnlessSharedWithAnotherValue)
{
    DashboardSnapshot s;
    s.staleList = {fileAt("/home/me/old/a.doc"), fileAt("/home/me/old/b.doc")};
    s.hugeList = {fileAt("/home/me/huge.iso")};
    s.recent = {fileAt("/home/me/new.txt")};
    const QList<FileEntry> elsewhere = s.recent;   // the recent list is shared: left alone
    RecentGroup group;
    group.id = made("/home/me|100");
    group.folder = made("/home/me");
    group.files = {fileAt("/home/me/new.txt")};
    s.recentGroups.insert(7, {group});
    group = RecentGroup();   // the map holds the group's only copy
    DetectedProject project;
    project.path = made("/home/me/Code/app");
    project.name = made("app");
    s.projects = {project};
    const QString movie = made("/home/me/Movies/long.mov");
    s.lastUsedCandidates = {LastUsedCandidate{movie, distantPast, made("boot")}};
    s.lastUsed.insert(movie, Instant(1000));   // the table's key is the candidate's string

    DashboardTexts::pack(s);

    const DashboardSnapshot& kept = s;
    const RecentGroup& keptGroup = kept.recentGroups.value(7).at(0);
    EXPECT_EQ(kept.staleList.at(1).path, QLatin1String("/home/me/old/b.doc"));
    EXPECT_EQ(kept.hugeList.at(0).path, QLatin1String("/home/me/huge.iso"));
    EXPECT_EQ(keptGroup.folder, QLatin1String("/home/me"));
    EXPECT_EQ(keptGroup.files.at(0).path, QLatin1String("/home/me/new.txt"));
    EXPECT_EQ(kept.projects.at(0).name, QLatin1String("app"));
    const void* block = blockOf(kept.staleList.at(0).path);
    for (const QString* text : {&kept.staleList.at(1).path, &kept.hugeList.at(0).path, &keptGroup.id,
                                &keptGroup.files.at(0).path, &kept.projects.at(0).path})
        EXPECT_EQ(blockOf(*text), block) << text->toStdString();
    // The table of last-used dates is made again on the packed keys, shared with the candidates.
    ASSERT_EQ(kept.lastUsed.size(), 1);
    EXPECT_EQ(kept.lastUsed.value(movie), Instant(1000));
    EXPECT_EQ(blockOf(*kept.lastUsed.keyBegin()), block);
    EXPECT_EQ(kept.lastUsed.keyBegin()->constData(), kept.lastUsedCandidates.at(0).path.constData());
    // The shared list was not copied to be packed.
    EXPECT_EQ(kept.recent.constData(), elsewhere.constData());
    EXPECT_NE(blockOf(kept.recent.at(0).path), block);
}

TEST(KeptTexts, ABuildPacksWhatItKeeps)
{
    // The figures themselves are the build's tests'; here only that its kept paths share one block.
    StorageSnapshot index = twoVolumeIndex();
    const qint64 GB = 1'000'000'000;
    index.directories[QStringLiteral("/home/me/Videos")].sizable = {
        file(QStringLiteral("/home/me/Videos/film.mkv"), 6 * GB, fixedNow() - 86400 * 800, "video"),
        file(QStringLiteral("/home/me/Videos/clip.mkv"), 2 * GB, fixedNow() - 86400, "video")};
    DashboardSources sources = homeSources();
    sources.lastUsed = {{QStringLiteral("/home/me/Videos/film.mkv"), fixedNow() - 86400 * 400}};

    const auto s = buildFor(index, boot(), sources);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->largestFiles.size(), 2);
    ASSERT_EQ(s->lastUsed.size(), 1);
    const void* block = blockOf(s->largestFiles.at(0).path);
    for (const QString* text : {&s->largestFiles.at(1).path, &*s->lastUsed.keyBegin(), &s->hugeList.at(0).path}) {
        EXPECT_EQ(blockOf(*text), block) << text->toStdString();
        EXPECT_EQ(text->utf16()[text->size()], u'\0');
    }
}
