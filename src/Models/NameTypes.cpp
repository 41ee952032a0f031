#include "Models/NameTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <array>

namespace qm::NameTypes {

namespace {

// The database's file-name patterns, split the way its own matching splits them: endings ("*.txt",
// "*.tar.gz", "*~"), matched from the end of the name, and the rest (whole names, wildcards).
struct Patterns {
    bool usable = false;            // false: every name is asked
    QSet<QString> endings;          // lower-cased text after the leading star
    std::array<bool, 128> starts{}; // first characters of the endings
    qsizetype longest = 0;
    QString others; // one case-insensitive expression for all other patterns; empty when none
};

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool addPattern(Patterns& p, QStringList& others, const QString& glob)
{
    const QStringView rest = QStringView(glob).mid(1);
    const bool ending = glob.startsWith(QLatin1Char('*')) && !rest.isEmpty() && isAscii(rest)
        && !rest.contains(QLatin1Char('*')) && !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('['));
    if (!ending) {
        others.append(QRegularExpression::wildcardToRegularExpression(glob));
        return true;
    }
    const QString lower = rest.toString().toLower();
    if (!isAscii(lower))
        return false;
    p.endings.insert(lower);
    p.starts[lower.at(0).unicode()] = true;
    p.longest = qMax(p.longest, lower.size());
    return true;
}

// Read from the "globs2" lists that sit beside the compiled caches the database itself reads. Any
// setup where the database could read patterns from elsewhere (no compiled cache, its built-in
// list, a line this reader does not understand) leaves every name to the database.
Patterns load()
{
    Patterns p;
    if (!qEnvironmentVariableIsEmpty("QT_NO_MIME_CACHE"))
        return p;
    const QStringList dirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                       QStandardPaths::LocateDirectory);
    bool hasBase = false;
    QStringList others;
    for (const QString& dir : dirs) {
        if (QFileInfo::exists(dir + QLatin1String("/packages/freedesktop.org.xml")))
            hasBase = true;
        if (!QFileInfo::exists(dir + QLatin1String("/mime.cache")))
            return {};
        QFile file(dir + QLatin1String("/globs2"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split(':'); // weight:type:pattern[:flags]
            if (fields.size() < 3 || fields.size() > 4)
                return {};
            const QString glob = QString::fromUtf8(fields[2]);
            if (glob == QLatin1String("__NOGLOBS__"))
                continue; // only removes patterns of other lists; keeping theirs is the safe side
            if (glob.isEmpty() || !addPattern(p, others, glob))
                return {};
        }
    }
    if (!hasBase)
        return {};
    if (!others.isEmpty()) {
        p.others = others.join(QLatin1Char('|'));
        if (!QRegularExpression(p.others, QRegularExpression::CaseInsensitiveOption).isValid())
            return {};
    }
    p.usable = true;
    return p;
}

const Patterns& patterns()
{
    static const Patterns loaded = load();
    return loaded;
}

// Per thread, so that lookups take no lock.
struct Local {
    QRegularExpression others;
    QHash<QString, QString> answers; // exact ending -> content type
};

Local& local()
{
    thread_local Local l = [] {
        Local made;
        if (!patterns().others.isEmpty()) {
            made.others = QRegularExpression(patterns().others, QRegularExpression::CaseInsensitiveOption);
            made.others.optimize();
        }
        return made;
    }();
    return l;
}

char16_t lowerStart(QChar c)
{
    if (c.unicode() < 0x80)
        return c.toLower().unicode();
    const QString lower = QString(c).toLower(); // a few letters lower-case to ASCII (the Kelvin sign)
    return lower.isEmpty() ? c.unicode() : lower.at(0).unicode();
}

} // namespace

QString askDatabase(const QString& name)
{
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

QString contentType(const QString& name)
{
    const Patterns& p = patterns();
    if (!p.usable || name.isEmpty())
        return askDatabase(name);
    Local& l = local();
    if (!p.others.isEmpty()) {
        // Whole-name and wildcard patterns: the database compares either the name or its lower case.
        if (l.others.match(name).hasMatch())
            return askDatabase(name);
        if (!isAscii(name) && l.others.match(name.toLower()).hasMatch())
            return askDatabase(name);
    }

    // The longest ending any pattern could match decides which patterns match, so names that end
    // alike get the same answer. An ending that is the whole name is asked: the database's readers
    // disagree on whether the star may match nothing.
    const qsizetype size = name.size();
    qsizetype ending = 0;
    for (qsizetype length = qMin(p.longest, size); length >= 1; --length) {
        const char16_t start = lowerStart(name.at(size - length));
        if (start >= 0x80 || !p.starts[start])
            continue;
        if (!p.endings.contains(name.right(length).toLower()))
            continue;
        if (length == size)
            return askDatabase(name);
        ending = length;
        break;
    }
    const QString key = name.right(ending);
    if (const auto it = l.answers.constFind(key); it != l.answers.constEnd())
        return *it;
    const QString answer = askDatabase(name);
    l.answers.insert(key, answer);
    return answer;
}

} // namespace qm::NameTypes
