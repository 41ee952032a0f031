/*
 * Checks how language codes are matched against the offered table, and how the entry that starts
 * the program at login is written, read back and removed. The language tests run tables of cases
 * through the matching functions, then store a choice and read it back. The login tests decode the
 * written Exec value with a parser of their own, so the writer is not judged by its own rules. The
 * stored choice and the entry file both outlive the call that makes them, so a test run to its end
 * clears what it set.
 */
#include "App/AppLanguage.h"
#include "App/LoginItem.h"
#include "Platform/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace qm;

// The settings window's flags: the table's region per code, matched exactly; the globe otherwise.
TEST(AppLanguage, FlagOfACode)
{
    struct Case {
        QString code;
        const char* flag;
    };
    // Unlike the matching of a stored choice, no region is cut off here: "pt-BR" gets the globe
    // although "pt" has a flag, and "zh" does not find "zh-Hans".
    const std::vector<Case> cases = {
        {"en", "🇬🇧"}, {"pt", "🇵🇹"}, {"zh-Hans", "🇨🇳"}, {"hi", "🇮🇳"}, {"te", "🇮🇳"}, {"fil", "🇵🇭"}, {"sw", "🇰🇪"},
        {"zh", "🌐"},  {"EN", "🌐"},  {"", "🌐"},        {"pt-BR", "🌐"},
    };
    // The loop after this one tells flags from the globe by length: a flag is two regional
    // indicators of two UTF-16 units each, 4 in all, while the globe is one character of 2 units.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(AppLanguage::flag(c.code), QString::fromUtf8(c.flag));
    }
    // Every language offered has a flag of its own region pair.
    for (const AppLanguage::Language& language : AppLanguage::all())
        EXPECT_EQ(AppLanguage::flag(language.code).size(), 4) << language.code.toStdString();
}

TEST(AppLanguage, TableAndMatching)
{
    // Fatal on a mismatch, since the fixed indexes 6 and 23 below rely on the table's size and
    // order.
    ASSERT_EQ(AppLanguage::all().size(), 32u);
    EXPECT_EQ(AppLanguage::all().front().code, "en");
    EXPECT_EQ(AppLanguage::all()[6].flag, QString::fromUtf8("🇧🇷"));
    EXPECT_EQ(AppLanguage::all()[23].code, "zh-Hans");
    EXPECT_EQ(AppLanguage::all()[23].flag, QString::fromUtf8("🇨🇳"));

    struct Chosen {
        QVariant stored;
        std::optional<QString> expected;
    };
    // A code matches whole or up to a hyphen, so "zh-Hans-CN" gives "zh-Hans". No match gives
    // nullopt, which keeps "nothing chosen" apart from a choice of English.
    const std::vector<Chosen> chosen = {
        {QVariantList{"pt-BR"}, "pt"},
        {QVariantList{"pt_BR"}, std::nullopt},     // only the hyphen counts for the stored choice
        {QVariantList{"xx"}, std::nullopt},
        {QVariantList{"zh-Hans-CN"}, "zh-Hans"},
        {QVariantList{"sv", "de"}, "sv"},
        {QVariantList{}, std::nullopt},
        {QVariantList{42}, std::nullopt},
        {QVariant("de"), std::nullopt},            // not a list
        {QVariant(), std::nullopt},
    };
    for (const Chosen& c : chosen) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(AppLanguage::chosen(c.stored), c.expected);
    }

    struct InUse {
        QStringList preferred;
        QString expected;
    };
    // Here an underscore separates as well, so "en_GB" gives "en", and an empty or unknown list
    // falls back to "en" instead of nullopt.
    const std::vector<InUse> inUse = {
        {{"zh-Hans"}, "zh-Hans"}, {{"en_GB"}, "en"}, {{"pt_BR"}, "pt"}, {{"de-AT", "fr"}, "de"},
        {{}, "en"},               {{"xx"}, "en"},    {{"filipino"}, "en"},   // "fil" needs a separator
    };
    for (const InUse& c : inUse) {
        SCOPED_TRACE(c.preferred.join(',').toStdString());
        EXPECT_EQ(AppLanguage::inUse(c.preferred), c.expected);
    }
}

TEST(AppLanguage, ChooseStoresOneElementListAndNoneRemovesIt)
{
    AppLanguage::choose(QStringLiteral("sv"));
    EXPECT_EQ(AppLanguage::chosen(), QStringLiteral("sv"));
    // Clearing must bring back nullopt, not an empty or default code.
    AppLanguage::choose(std::nullopt);
    EXPECT_EQ(AppLanguage::chosen(), std::nullopt);
}

namespace {
// Reads an Exec value back the way the Desktop Entry rules define: string escapes first, then
// quoting, then "%%".
QStringList parseExec(const QString& value)
{
    QString unescaped;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            // Any other escaped character stands for itself, which is how a doubled backslash
            // becomes one. A lone backslash at the very end is kept by the branch below.
            unescaped += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n == 'r' ? QChar('\r') : n;
        } else {
            unescaped += value[i];
        }
    }
    QStringList args;
    QString current;
    // "any" records that an argument has begun even if it has no characters yet, so a quoted empty
    // string still counts as one.
    bool quoted = false, any = false;
    for (int i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            // This second round of backslashes applies only inside quotes and works on the already
            // unescaped text: \\$ in the file became \$ above and becomes $ here.
            if (c == '\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ') {
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any || !current.isEmpty())
        args << current;
    // Done last and per argument, so "/a/50%%" ends as "/a/50%".
    for (QString& a : args)
        a.replace("%%", "%");
    return args;
}
} // namespace

TEST(LoginItem, ExecLineSurvivesHostilePaths)
{
    const QStringList programs = {
        "/usr/bin/quillmoor",
        "/opt/My Apps/Quillmoor/quillmoor",
        "/home/ann/bin/quill$moor `id` \"q\" 100%",
        "/home/ann/odd\\dir/it's here;rm -rf ~/x",
        "/tmp/new\nline",
    };
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        const QString value = LoginItem::execValue({program});
        // A raw line break would end the Exec line early and leave the rest of the path as a line
        // of its own.
        EXPECT_FALSE(value.contains('\n'));
        EXPECT_EQ(parseExec(value), QStringList{program});
    }
    // The round trip alone would accept needless quoting, so these pin the exact text: a plain
    // path stays bare, a space brings quotes, and a percent sign is doubled without them.
    EXPECT_EQ(LoginItem::execValue({"/usr/bin/quillmoor"}), "/usr/bin/quillmoor");
    EXPECT_EQ(LoginItem::execValue({"/opt/My Apps/q"}), "\"/opt/My Apps/q\"");
    EXPECT_EQ(LoginItem::execValue({"/a/$b"}), "\"/a/\\\\$b\"");   // a literal "$" is written \\$
    EXPECT_EQ(LoginItem::execValue({"/a/50%"}), "/a/50%%");
}

TEST(LoginItem, EntryAppearsWhenEnabledAndGoesWhenDisabled)
{
    const QString entry = LoginItem::entryPath();
    EXPECT_TRUE(entry.startsWith(Paths::configHome() + "/autostart/"));
    EXPECT_FALSE(LoginItem::isEnabled());

    // The space forces a quoted Exec value. Nothing here creates the program, so enabling must
    // work without the file being there.
    const QString program = qmtest::sandboxRoot() + "/My Programs/quillmoor";
    EXPECT_TRUE(LoginItem::set(true, program));
    ASSERT_TRUE(QFile::exists(entry));
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup("Desktop Entry");
    EXPECT_EQ(desktop.value("Type").toString(), "Application");
    // Exec is taken from the raw text because QSettings would apply its own quote and backslash
    // rules before parseExec saw the value.
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString execLine;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith("Exec="))
            execLine = line.mid(5);
    EXPECT_EQ(parseExec(execLine), QStringList{program});

    // False is the expected answer to switching off, not a sign of failure; the file check below
    // shows that the removal worked.
    EXPECT_FALSE(LoginItem::set(false, program));
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(LoginItem::set(false, program));   // already off
}


TEST(LoginItem, FailedWriteIsNotTakenForSuccessAndKeepsTheOldEntry)
{
    const QString entry = LoginItem::entryPath();
    ASSERT_TRUE(LoginItem::set(true, "/opt/old/quillmoor"));
    const QByteArray before = qmtest::readFile(entry);
    // Without this, two empty reads would compare equal below and prove nothing.
    ASSERT_FALSE(before.isEmpty());
    {
        // Eight bytes cannot hold even the "[Desktop Entry]" heading of 15 characters, so the
        // write must fail partway.
        qmtest::FileSizeLimit limit(8);
        if (!limit.isSet())
            GTEST_SKIP() << "cannot limit the size of written files here";
        EXPECT_FALSE(LoginItem::set(true, "/opt/new/quillmoor"));
    }
    EXPECT_EQ(qmtest::readFile(entry), before);
    // The false from the failed call means the new program was not written; the old entry still
    // starts at login.
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_FALSE(LoginItem::set(false));
}
