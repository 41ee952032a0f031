/*
 * Runs lists of rename steps over paths in a temporary folder and checks the previewed names and
 * the conflicts reported for them; no test here carries a rename out. Batch creates the items and
 * returns their paths, step builds one configured step, and run passes both to
 * RenameEngine::preview. proposals and conflicts then reduce the candidates to string lists, in
 * the order of the paths, which the tables compare with what they expect. Further tests cover
 * Unicode forms, undecodable bytes, runaway patterns, cancelling and extreme numbers.
 */
#include "Core/Rename/RenameEngine.h"
#include "Platform/NativePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using qm::RenameCandidate;
using qm::RenameEngine;
using qm::RenameStep;
using Kind = RenameStep::Kind;

namespace {

// Begins with the defaults RenameStep::make gives for the kind, then lets the caller change single
// fields. Without an edit the std::function is empty, and calling it would throw, hence the check.
RenameStep step(Kind kind, const std::function<void(RenameStep&)>& edit = {})
{
    RenameStep s = RenameStep::make(kind);
    if (edit)
        edit(s);
    return s;
}

// A fresh folder of empty files and folders (names ending in "/" are folders).
struct Batch {
    QString root = qmtest::makeTempDir(QStringLiteral("rename"));
    QStringList make(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            const QString path = root + QLatin1Char('/') + name;
            if (name.endsWith(QLatin1Char('/'))) {
                EXPECT_TRUE(QDir().mkpath(path));
                // Drops the trailing slash, so that the last part of the path is the folder's name
                // and not an empty string.
                paths.append(path.chopped(1));
            } else {
                EXPECT_TRUE(qmtest::writeFile(path, "x"));
                paths.append(path);
            }
        }
        return paths;
    }
};

// Uses the preview call without a Run, which yields the list directly. The call that takes a Run
// can be cancelled, so its result may hold no value.
QList<RenameCandidate> run(const QList<RenameStep>& steps, const QStringList& paths)
{
    return RenameEngine::preview(steps, paths);
}

QStringList proposals(const QList<RenameCandidate>& list)
{
    QStringList out;
    for (const RenameCandidate& c : list)
        out.append(c.proposed);
    return out;
}

QStringList conflicts(const QList<RenameCandidate>& list)
{
    QStringList out;
    // No conflict becomes a null QString, which compares equal to the "" written in the tables.
    for (const RenameCandidate& c : list)
        out.append(c.conflict.value_or(QString()));
    return out;
}

} // namespace

// Steps work on the base name: the extension is set aside, and a folder has none to set. Numbers
// follow the order of the batch, not the alphabet, so a, c, b become 001, 002, 003. With start 7,
// "{n}{nn}" gives "7" then "07". A file named "{n}" brought in by {name} is expanded too, and as
// the fifth item from 0 it becomes 4. Trimming 10 characters from "abc" would leave nothing, so
// the old base stays.
TEST(RenameEngine, ProposalsFollowTheSteps)
{
    const struct {
        const char* name;
        QStringList items;
        QList<RenameStep> steps;
        QStringList expected;
    } cases[] = {
        {"prefix on a file and a folder", {"a.txt", "Docs/"}, {step(Kind::prefix, [](auto& s) { s.text = "x_"; })},
         {"x_a.txt", "x_Docs"}},
        {"{name}-{nnn} from 1", {"a.jpg", "c.jpg", "b.jpg"}, {step(Kind::pattern, [](auto& s) { s.text = "{name}-{nnn}"; })},
         {"a-001.jpg", "c-002.jpg", "b-003.jpg"}},
        {"sequence at the end", {"a.jpg", "c.jpg", "b.jpg"}, {step(Kind::sequence)}, {"a_001.jpg", "c_002.jpg", "b_003.jpg"}},
        {"{n}{nn} with n = 7, {Name} kept", {"a.txt"},
         {step(Kind::pattern, [](auto& s) { s.text = "{n}{nn}{Name}"; s.start = 7; })}, {"707{Name}.txt"}},
        {"{n} brought in by {name}", {"q.txt", "r.txt", "s.txt", "t.txt", "{n}.txt"},
         {step(Kind::pattern, [](auto& s) { s.text = "{name}"; s.start = 0; })}, {"q.txt", "r.txt", "s.txt", "t.txt", "4.txt"}},
        {"setExtension \" .JPEG \"", {"a.png", "F/"}, {step(Kind::setExtension, [](auto& s) { s.text = " .JPEG "; })},
         {"a.JPEG", "F"}},
        {"setExtension empty leaves it", {"a.png"}, {step(Kind::setExtension)}, {"a.png"}},
        {"trim falls back to the old base", {"abc.txt"}, {step(Kind::trim, [](auto& s) { s.trimLeading = 10; })}, {"abc.txt"}},
        {"trim counts graphemes", {"e\u0301te\u0301.txt"}, {step(Kind::trim, [](auto& s) { s.trimLeading = 1; s.trimTrailing = 1; })},
         {"t.txt"}},
        {"\":\" to \"/\" sanitised", {"a:b.txt"},
         {step(Kind::find, [](auto& s) { s.find = ":"; s.replace = "/"; })}, {"a-b.txt"}},
        {"a dot prefix hides nothing", {"notes.txt"}, {step(Kind::prefix, [](auto& s) { s.text = "."; })}, {"notes.txt"}},
        {"a hidden file keeps its one dot", {".profile"}, {step(Kind::prefix, [](auto& s) { s.text = "x_"; })}, {".x_.profile"}},
        {"regex template with $1, \\$ literal", {"IMG_1234.jpg"},
         {step(Kind::find, [](auto& s) { s.find = "IMG_(\\d+)"; s.replace = "photo-$1-\\$"; s.useRegex = true; })},
         {"photo-1234-$.jpg"}},
        // A number past the last group stops where it still names one: "$10" with one group is
        // group 1 and then "0"; "$2" with none is nothing.
        {"regex $10 with one group", {"IMG_1234.jpg"},
         {step(Kind::find, [](auto& s) { s.find = "IMG_(\\d+)"; s.replace = "p$10-$2"; s.useRegex = true; })},
         {"p12340-.jpg"}},
        {"regex $12 with twelve groups", {"abcdefghijkl.txt"},
         {step(Kind::find, [](auto& s) {
             // Twelve groups of one letter each, so the template reads $12 as "l", $1 as "a" and
             // $10 as "j". Reading one digit only would give "a2aa0" instead.
             s.find = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)";
             s.replace = "$12$1$10";
             s.useRegex = true;
         })},
         {"laj.txt"}},
        {"an invalid regex changes nothing", {"a(b.txt"},
         {step(Kind::find, [](auto& s) { s.find = "("; s.replace = "x"; s.useRegex = true; })}, {"a(b.txt"}},
        {"title and sentence case", {"hello wORLD.txt", "élan vital.md"},
         {step(Kind::changeCase, [](auto& s) { s.caseMode = RenameStep::CaseMode::title; })}, {"Hello World.txt", "Élan Vital.md"}},
        {"sentence case", {"hello wORLD.txt"},
         {step(Kind::changeCase, [](auto& s) { s.caseMode = RenameStep::CaseMode::sentence; })}, {"Hello world.txt"}},
        {"a disabled step is skipped", {"a.txt"}, {step(Kind::prefix, [](auto& s) { s.text = "x"; s.enabled = false; })}, {"a.txt"}},
        {"a date pattern through ICU", {"a.txt"},
         {step(Kind::insertDate, [](auto& s) { s.dateFormat = "'y'yyyy"; s.dateSource = RenameStep::DateSource::today; s.atEnd = false; })},
         {QStringLiteral("y%1_a.txt").arg(QDate::currentDate().year())}},
    };
    // Each row gets its own folder, since several rows use the same file names and would otherwise
    // see each other's files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Batch batch;
        EXPECT_EQ(proposals(run(c.steps, batch.make(c.items))), c.expected);
    }
}

TEST(RenameEngine, ConflictsSayWhatTheQueueWouldDo)
{
    // The conflict texts are compared word for word, so a change to the engine's wording has to be
    // repeated here.
    const QString same = "same name as ";
    const QString exists = "a file with this name already exists";
    const QString swaps = "swaps names with another file";
    // Replaces plain text in each name of the batch. The steps run one after another on the same
    // name, so their order matters. The chain renames b to c before a to b; the other way round,
    // "a" would pass through "b" and both would end as "c".
    const auto rename = [](const QString& from, const QString& to) {
        return step(Kind::find, [=](auto& s) { s.find = from; s.replace = to; });
    };
    // The swap goes through a spare letter: a.txt turns to c and then b, while b.txt turns to a.
    // With only a to b and b to a, the first file would come back to its own name. In the too long
    // row, 252 letters plus "a.txt" make 257 bytes, over the usual limit of 255 for one name.
    const struct {
        const char* name;
        QStringList items;         // in the batch
        QStringList bystanders;    // on disk beside them, outside the batch
        QList<RenameStep> steps;
        QStringList expected;      // conflict per item, "" for none
        int changing;
    } cases[] = {
        {"same name later in the batch, also by case", {"a.txt", "B.txt"}, {},
         {rename("a", "b"), step(Kind::changeCase)}, {"", same + "a.txt"}, 1},
        {"an existing item outside the batch", {"a.txt"}, {"b.txt"}, {rename("a", "b")}, {exists}, 0},
        {"swap", {"a.txt", "b.txt"}, {}, {rename("a", "c"), rename("b", "a"), rename("c", "b")}, {swaps, swaps}, 0},
        {"chain ending on a free name", {"a.txt", "b.txt"}, {}, {rename("b", "c"), rename("a", "b")}, {"", ""}, 2},
        {"case-only with the name free", {"Report.txt"}, {}, {step(Kind::changeCase)}, {""}, 1},
        {"case-only beside another file of that name", {"Report.txt"}, {"report.txt"}, {step(Kind::changeCase)}, {exists}, 0},
        {"the holder stays, and is itself marked", {"a.txt", "b.txt"}, {}, {rename("a", "b")}, {exists, same + "a.txt"}, 0},
        {"too long", {"a.txt"}, {}, {step(Kind::prefix, [](auto& s) { s.text = QString(252, 'x'); })},
         {"the name is too long"}, 0},
        // The system would cut the name at the NUL and give the item what comes before it.
        {"a NUL in the name", {"a.txt"}, {}, {rename("a", QStringLiteral("x") + QChar(0) + QStringLiteral("y"))},
         {"the name contains a null character"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Batch batch;
        // The returned paths are dropped on purpose: these items exist on disk, but the engine is
        // not told about them.
        batch.make(c.bystanders);
        const auto list = run(c.steps, batch.make(c.items));
        EXPECT_EQ(conflicts(list), c.expected) << proposals(list).join(", ").toStdString();
        // An item with a conflict is not counted as changing. When a.txt wants the name of b.txt,
        // which stays put, both are marked and the count is 0.
        EXPECT_EQ(qm::RenamePreview::from(list).changing.size(), c.changing);
    }
}

TEST(RenameEngine, NamesCompareAfterNfcAndUndecodableBytesStay)
{
    // One folder serves the three checks below, so the later ones run beside the files made
    // earlier.
    Batch batch;
    // A decomposed é proposing the precomposed name of an item on disk: the same name to a person.
    const QString nfd = QStringLiteral("cafe\u0301");
    const QString nfc = QStringLiteral("caf\u00e9");
    // The file system keeps these as different byte strings. Removing "-old" from the second gives
    // the composed form of the first one's name, which must be reported although the bytes differ.
    const QStringList items = batch.make({nfd + ".txt", nfc + "-old.txt"});
    auto list = run({step(Kind::find, [&](auto& s) { s.find = "-old"; s.replace = ""; })}, items);
    EXPECT_EQ(conflicts(list), (QStringList{"", "same name as " + nfd + ".txt"}));

    // A pipeline that only recomposes the name changes nothing.
    list = run({step(Kind::find, [&](auto& s) { s.find = nfd; s.replace = nfc; })}, {items[0]});
    // QString compares code units, so this holds only if the proposal is the original decomposed
    // spelling and not the composed one the step produced.
    EXPECT_EQ(list[0].proposed, list[0].original);

    // A name that is not UTF-8: a prefix keeps its bytes.
    const QByteArray raw = QFile::encodeName(batch.root) + "/caf\xe9.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString path = qm::NativePath::decode(raw);
    list = run({step(Kind::prefix, [](auto& s) { s.text = "x_"; })}, {path});
    // Compared as bytes after encoding, because the promise is about what reaches the disk: E9 has
    // to come back as that one byte, not as a replacement character or a two-byte é.
    EXPECT_EQ(qm::NativePath::encode(list[0].proposed), QByteArray("x_caf\xe9.txt"));
}

TEST(RenameEngine, BacktrackingPatternStopsAndACancelledRunAnswersNone)
{
    Batch batch;
    // Forty letters and no "b" or "c", so neither pattern below can match, however the letters are
    // shared out between the two nested repeats.
    const QStringList items = batch.make({QString(40, 'a')});
    // "(a+)+b" fails at once on PCRE2's required-character check; "[bc]" leaves it nothing to
    // check, so without the match limit it would backtrack through 2^40 ways (hours: the bound below
    // only has to tell that from a machine kept busy).
    for (const char* pattern : {"(a+)+b", "(a+)+[bc]"}) {
        SCOPED_TRACE(pattern);
        QElapsedTimer timer;
        timer.start();
        const auto list = run({step(Kind::find, [&](auto& s) { s.find = pattern; s.replace = "x"; s.useRegex = true; })}, items);
        EXPECT_LT(timer.elapsed(), 20000);
        // A search that finds nothing and one that gives up at the limit end alike: the name stays
        // as it was.
        EXPECT_EQ(list[0].proposed, list[0].original);
    }

    // Cancelled before the call, so the outcome does not depend on timing. The result must hold no
    // value at all, which a caller can tell from a list without changes.
    RenameEngine::Run cancelled;
    cancelled.cancel = qm::makeCancelToken();
    cancelled.cancel->cancel();
    EXPECT_FALSE(RenameEngine::preview({step(Kind::sequence)}, items, cancelled).has_value());
}

// Neither path is created, yet both get a candidate. The first item takes the largest qint64, and
// counting on for the second would overflow, so the number stays at 9223372036854775807. Those are
// 19 digits with no zeros in front, so the padding of 1000000 must have been cut down to 19 or
// less.
TEST(RenameEngine, NumbersSaturateAndUnreadableItemsStillPreview)
{
    Batch batch;
    RenameStep huge = step(Kind::sequence, [](auto& s) { s.start = std::numeric_limits<qint64>::max(); s.padding = 1000000; });
    const QString gone = batch.root + "/gone.txt";
    const auto list = run({huge}, {batch.root + "/x.txt", gone});
    EXPECT_EQ(list[1].proposed, QStringLiteral("gone_%1.txt").arg(std::numeric_limits<qint64>::max()));
}
