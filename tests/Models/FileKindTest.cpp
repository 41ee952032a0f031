/*
 * Sorts sample files into kinds by three routes: extension, content type with a directory flag,
 * and raw string. Each test walks a table of inputs or the full list of kinds, so covering a new
 * mapping means adding a row. Input that matches nothing gives other on the first two routes, but
 * no value at all on the third.
 */
#include "Models/FileKind.h"

#include <gtest/gtest.h>

using qm::FileKind;

// Case makes no difference. An unknown or empty extension gives other, and so does "folder": it is
// the raw value of a kind, yet as an extension it means nothing special.
TEST(FileKind, KindFromExtension)
{
    const struct {
        const char* extension;
        FileKind expected;
    } cases[] = {
        {"jpg", FileKind::image},     {"JPG", FileKind::image},      {"Jpg", FileKind::image},
        {"heic", FileKind::image},    {"gz", FileKind::archive},     {"7z", FileKind::archive},
        {"prproj", FileKind::video},  {"r3d", FileKind::video},      {"mkv", FileKind::video},
        {"logicx", FileKind::audio},  {"flp", FileKind::audio},      {"midi", FileKind::audio},
        {"plist", FileKind::code},    {"json", FileKind::code},      {"html", FileKind::code},
        {"md", FileKind::document},   {"numbers", FileKind::document}, {"pdf", FileKind::document},
        {"", FileKind::other},        {"xyz", FileKind::other},      {"folder", FileKind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(FileKind::fromExtension(QString::fromLatin1(c.extension)), c.expected);
    }
}

// The flag outranks the type: image/png appears twice, as folder with it and as image without.
// Empty, generic and unmatched types end as other.
TEST(FileKind, KindFromContentType)
{
    const struct {
        const char* type;
        bool isDirectory;
        FileKind expected;
    } cases[] = {
        {"inode/directory", true, FileKind::folder},
        {"image/png", true, FileKind::folder}, // a folder whatever its type
        {"", false, FileKind::other},
        {"application/octet-stream", false, FileKind::other},
        {"application/json", false, FileKind::code}, // code is tested before text
        {"application/xml", false, FileKind::code},
        {"application/x-yaml", false, FileKind::code},
        {"text/x-python", false, FileKind::code},
        {"text/x-c++src", false, FileKind::code},
        {"application/x-shellscript", false, FileKind::code},
        {"text/plain", false, FileKind::document},
        {"text/markdown", false, FileKind::document},
        {"application/pdf", false, FileKind::document},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", false, FileKind::document},
        {"application/vnd.oasis.opendocument.spreadsheet", false, FileKind::document},
        {"application/epub+zip", false, FileKind::document}, // a zip container, yet a document
        {"image/png", false, FileKind::image},
        {"image/svg+xml", false, FileKind::image},
        {"video/mp4", false, FileKind::video},
        {"video/x-matroska", false, FileKind::video},
        {"audio/mpeg", false, FileKind::audio},
        {"audio/flac", false, FileKind::audio},
        {"application/zip", false, FileKind::archive},
        {"application/x-compressed-tar", false, FileKind::archive},
        {"application/x-7z-compressed", false, FileKind::archive},
        {"application/x-iso9660-image", false, FileKind::archive},
        {"inode/fifo", false, FileKind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FileKind::classify(QString::fromLatin1(c.type), c.isDirectory), c.expected);
    }
}

TEST(FileKind, RawValuesLabelsAndPlayability)
{
    // Must stand in the order allCases returns, since the loop compares the two by index.
    const char* raws[] = {"folder", "audio", "video", "image", "document", "archive", "code", "other"};
    const auto all = FileKind::allCases();
    // Ends the test on a mismatch: raws has eight entries, and a longer list would send the loop
    // past its end.
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(raws[i]);
        EXPECT_EQ(all[i].rawValue(), QString::fromLatin1(raws[i]));
        EXPECT_EQ(FileKind::fromRawValue(QString::fromLatin1(raws[i])), all[i]);
        EXPECT_EQ(all[i].isPlayable(), all[i] == FileKind::audio || all[i] == FileKind::video);
    }
    // Reading a raw value back is exact: a capital, a trailing space or a plural yields nothing
    // rather than a near match.
    for (const char* bad : {"Folder", "folder ", "", "documents"})
        EXPECT_FALSE(FileKind::fromRawValue(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(FileKind(FileKind::document).label(), QStringLiteral("Documents"));
    EXPECT_EQ(FileKind(FileKind::image).label(), QStringLiteral("Image"));
}
