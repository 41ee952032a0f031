/*
 * Checks the small calculations behind the shell's views: the band of rows around a scrolled list,
 * the mapping of table rows to file rows, the menu bar panel's rectangle, the support texts and
 * mail link, and the notification pickers and folder lists. Most tests walk a table of cases and
 * compare each result with a literal. ListViewport is the one subject here that carries state
 * between calls, so its samples must be fed in time order to a fresh object. The others are static
 * functions whose results are compared directly.
 */
#include "App/MenuBarController.h"
#include "Views/Shell/ListViewport.h"
#include "Views/Shell/NotificationChoices.h"
#include "Views/Shell/Support.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QUrlQuery>

using namespace qm;
using namespace std::chrono_literals;

namespace {
using Band = ListViewport::Band;
}

TEST(ListViewport, BandsOfTheScrollExamples)
{
    // Rows are zero-based and inclusive at both ends, while total is a count, so the last valid
    // row is total - 1.
    struct Step {
        int first, last, total;
        std::chrono::milliseconds at;
    };
    // The steps run in order on one viewport, and only the band after the last step is compared.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Band expected;
    };
    // The band reaches 6 rows behind the movement and 12 ahead, plus a lead that grows with speed.
    // Moving up 20 rows in 200 ms is 100 rows/s and adds 25: 200 - 12 - 25 = 163 and 220 + 6 =
    // 226. At that rate 30 rows in 100 ms would add 75, but the cap of 60 gives 150 + 12 + 60 =
    // 222. A stale sample drops the lead and keeps the direction. Both ends are clipped to
    // 0..total - 1.
    const std::vector<Case> cases = {
        {"first measurement after a reset", {{0, 19, 1000, 0ms}}, {0, 19, 0, 31, 0}},
        {"fast scroll down: lead capped at 60", {{100, 120, 1000, 0ms}, {130, 150, 1000, 100ms}}, {130, 150, 124, 222, 1}},
        {"scroll up at 100 rows/s", {{220, 240, 1000, 0ms}, {200, 220, 1000, 200ms}}, {200, 220, 163, 226, -1}},
        {"stale sample after a downward scroll", {{100, 120, 1000, 0ms}, {110, 130, 1000, 100ms}, {110, 130, 1000, 700ms}},
         {110, 130, 104, 142, 1}},
        {"stale sample after an upward scroll", {{100, 120, 1000, 0ms}, {90, 110, 1000, 100ms}, {90, 110, 1000, 700ms}},
         {90, 110, 78, 116, -1}},
        {"near the end", {{990, 999, 1000, 0ms}}, {990, 999, 984, 999, 1}},
        {"visible rows past the total are clipped", {{995, 1005, 1000, 0ms}}, {995, 999, 989, 999, 1}},
        {"no rows", {{0, 19, 1000, 0ms}, {0, 5, 0, 100ms}}, Band{}},
    };
    // Times are offsets from one base passed to update, so speeds come out exact and the test
    // never sleeps.
    const auto start = ListViewport::Clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListViewport viewport;
        for (const Step& s : c.steps)
            viewport.update(s.first, s.last, s.total, start + s.at);
        const Band& b = viewport.band();
        EXPECT_EQ(b, c.expected) << b.visibleFirst << ".." << b.visibleLast << " band " << b.first << ".." << b.last
                                 << " dir " << b.direction;
    }
}

TEST(ListViewport, ListenersHearOnlyChanges)
{
    ListViewport viewport;
    std::vector<Band> heard;
    viewport.addListener([&](const Band& b) { heard.push_back(b); });
    const auto t = ListViewport::Clock::now();
    viewport.update(0, 19, 1000, t);
    viewport.update(0, 19, 1000, t + 1s);   // same band
    // The count is taken before the resets, so it shows that the repeated sample was silent; the
    // final count of two adds just the first reset.
    EXPECT_EQ(heard.size(), 1u);
    viewport.reset();
    viewport.reset();                       // already empty: nobody is told
    viewport.update(5, 1, 1000, t + 2s);    // inverted range keeps it empty
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard.back().isEmpty());
}

TEST(ListViewport, TableRowsToFileRows)
{
    struct Case {
        int location, length, tableRows, total;
        std::optional<std::pair<int, int>> rows;
    };
    // The header count is tableRows - total. With 102 table rows and 100 files, table rows 0..9
    // become -2..7, and the first is raised to 0.
    const std::vector<Case> cases = {
        {0, 10, 102, 100, std::pair{0, 7}},    // two header rows before the files
        {5, 10, 100, 100, std::pair{5, 14}},
        {0, 0, 100, 100, std::nullopt},        // nothing visible: the band keeps its value
        {0, 1, 102, 100, std::pair{0, 0}},     // only a header row visible: the first file row
        {0, 5, 100, 0, std::nullopt},          // no file rows at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const auto rows = ListViewport::fileRows(c.location, c.length, c.tableRows, c.total);
        // This has to be an assertion that ends the test: after a mismatch, the reads of c.rows
        // below could dereference an empty optional.
        ASSERT_EQ(rows.has_value(), c.rows.has_value());
        if (rows) {
            EXPECT_EQ(rows->first, c.rows->first);
            EXPECT_EQ(rows->last, c.rows->second);
        }
    }
}

TEST(MenuBarPanel, GeometryOnTheScreen)
{
    struct Case {
        const char* name;
        QRect button;
        QRect area;
        QRect expected;
    };
    // The panel is 1030 wide, centred on the button and 6 below it: 700 + 12 - 515 = 197 and 0 +
    // 24 + 6 = 30. Its height is the area's less 12, at most 860. In the narrow area the left
    // limit would give 8, but the right one, 1000 - 8 - 1030 = -38, takes precedence.
    const std::vector<Case> cases = {
        {"tall screen caps at 860", {700, 0, 24, 24}, {0, 25, 1440, 900}, {197, 30, 1030, 860}},
        {"600 high gives 588", {700, 0, 24, 24}, {0, 25, 1440, 600}, {197, 30, 1030, 588}},
        {"near the right edge stays 8 inside", {1400, 0, 24, 24}, {0, 25, 1440, 900}, {402, 30, 1030, 860}},
        {"near the left edge stays 8 inside", {10, 0, 24, 24}, {0, 25, 1440, 900}, {8, 30, 1030, 860}},
        {"narrow area: the right edge wins", {100, 0, 24, 24}, {0, 25, 1000, 700}, {-38, 30, 1030, 688}},
        {"item below the area top", {700, 100, 24, 24}, {0, 0, 1440, 900}, {197, 130, 1030, 860}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuBarController::panelGeometry(c.button, c.area), c.expected);
    }
}

TEST(Support, LinesAndMailLink)
{
    EXPECT_EQ(Support::versionLine("2.3", "415"), "Quillmoor 2.3 (415)");
    EXPECT_EQ(Support::versionLine("2.3", ""), "Quillmoor 2.3 (?)");
    EXPECT_EQ(Support::contactPageURL().path(), "/contact.html");
    EXPECT_EQ(Support::contactPageURL().host(), Support::websiteURL().host());

    const QString system = Support::systemLine();
    EXPECT_FALSE(system.contains("macOS"));
    EXPECT_TRUE(system.endsWith(QSysInfo::currentCpuArchitecture()));

    const QString body = Support::mailBody("Quillmoor 1.0 (7)", "Debian GNU/Linux 12, x86_64");
    EXPECT_EQ(body, QString("\n\n") + QChar(0x2014) + "\nQuillmoor 1.0 (7)\nDebian GNU/Linux 12, x86_64\n");

    // The added "a&b=c" holds query delimiters. Left unescaped, the ampersand would end the body
    // early and the decoded value below would lack "&b=c".
    const QUrl url = Support::mailURL("help@example.org", body + "a&b=c");
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.startsWith("mailto:help@example.org?subject=Quillmoor%20support&body=%0A%0A%E2%80%94%0A"));
    EXPECT_FALSE(encoded.contains(' '));
    EXPECT_FALSE(encoded.contains('\n'));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), body + "a&b=c");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Quillmoor support");
}

TEST(NotificationChoices, PickerValuesAndWatchedFolderLists)
{
    // A stored threshold outside the offered values is offered in its sorted place; one inside is not
    // offered twice.
    EXPECT_EQ(NotificationChoices::offered({500, 1000, 2000, 5000, 10000}, 3000),
              (QList<int>{500, 1000, 2000, 3000, 5000, 10000}));
    EXPECT_EQ(NotificationChoices::offered({500, 1000, 2000}, 2000), (QList<int>{500, 1000, 2000}));
    EXPECT_EQ(NotificationChoices::offered({25, 50}, 1), (QList<int>{1, 25, 50}));
    // No grouping separator, whatever the locale.
    const QLocale before;
    // German groups thousands with a dot, so a label formatted through the default locale would
    // read "10.000 MB". The default is shared by the whole process, hence the restore; the check
    // between is an EXPECT, so a failure there still reaches it.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(NotificationChoices::optionLabel(10000, "MB"), "10000 MB");
    QLocale::setDefault(before);
    EXPECT_EQ(NotificationChoices::optionLabel(100, ""), "100");

    struct Case {
        const char* name;
        QStringList folders;
        QStringList chosen;
        QStringList expected;
    };
    const Case added[] = {
        {"already watched adds nothing", {"/h/Downloads"}, {"/h/Downloads"}, {"/h/Downloads"}},
        {"two new at once in the chooser's order", {"/h/Downloads"}, {"/h/b", "/h/a"}, {"/h/Downloads", "/h/b", "/h/a"}},
        {"the same folder twice in one choice", {}, {"/h/a", "/h/a"}, {"/h/a"}},
        {"case matters", {"/h/Music"}, {"/h/music"}, {"/h/Music", "/h/music"}},
        {"an empty path is skipped", {"/h/a"}, {""}, {"/h/a"}},
    };
    for (const Case& c : added) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationChoices::withAdded(c.folders, c.chosen), c.expected);
    }
    // A folder listed twice goes in full with one removal; the others keep their order.
    EXPECT_EQ(NotificationChoices::without({"/a", "/b", "/a", "/c"}, "/a"), (QStringList{"/b", "/c"}));
    // Removing a folder that is not listed leaves the list as it was.
    EXPECT_EQ(NotificationChoices::without({"/a"}, "/z"), (QStringList{"/a"}));
}
