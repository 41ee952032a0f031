#include "GitSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <variant>

namespace qm::GitSafety {

namespace {

struct Missing {};
struct Unreadable {};
using Contents = std::variant<Missing, Unreadable, QString>;

Contents contents(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Missing{};
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly))
        return Unreadable{};
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes || (bytes.isEmpty() && file.error() != QFileDevice::NoError))
        return Unreadable{};
    return QString::fromUtf8(bytes);
}

struct Pattern {
    QRegularExpression expression;
    const char* label;
};

// Applied to lower-cased text. Sections are matched whatever follows their name, so the older
// `[filter.name]` form is caught as well as `[filter "name"]`; keys are the ones whose value is a
// program git may start while reading the status.
const QList<Pattern>& configPatterns()
{
    static const QList<Pattern> patterns = [] {
        const auto options = QRegularExpression::MultilineOption;
        return QList<Pattern>{
            {QRegularExpression(QStringLiteral(R"(^\s*\[\s*filter\b)"), options), "filter section"},
            {QRegularExpression(QStringLiteral(R"(^\s*\[\s*include(if)?\b)"), options), "include section"},
            {QRegularExpression(
                 QStringLiteral(R"((?:^|[\s\]])(textconv|external|askpass|program|clean|smudge|process|command|cmd)[ \t]*=)"),
                 options),
             "key names a program"},
        };
    }();
    return patterns;
}

QString resolved(const QString& base, const QString& path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
}

} // namespace

std::optional<QString> problem(const QString& root)
{
    const QString dotGit = root + QStringLiteral("/.git");
    const QFileInfo dotGitInfo(dotGit);
    if (!dotGitInfo.exists())
        return QStringLiteral("no .git");
    QString gitDir = dotGit;
    if (!dotGitInfo.isDir()) {
        const Contents file = contents(dotGit);
        const QString* text = std::get_if<QString>(&file);
        if (!text)
            return QStringLiteral("unreadable .git file");
        const QStringList lines = text->split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
        if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("gitdir:")))
            return QStringLiteral("unreadable .git file");
        QString target = lines.first().mid(7);
        while (!target.isEmpty() && (target.front() == QLatin1Char(' ') || target.front() == QLatin1Char('\t')))
            target.remove(0, 1);
        while (!target.isEmpty() && (target.back() == QLatin1Char(' ') || target.back() == QLatin1Char('\t')))
            target.chop(1);
        if (target.isEmpty())
            return QStringLiteral("empty gitdir");
        gitDir = resolved(root, target);
    }

    QStringList folders{gitDir};
    const Contents common = contents(gitDir + QStringLiteral("/commondir"));
    if (std::holds_alternative<Unreadable>(common))
        return QStringLiteral("unreadable commondir");
    if (const QString* text = std::get_if<QString>(&common); text && !text->trimmed().isEmpty())
        folders.append(resolved(gitDir, text->trimmed()));

    for (const QString& folder : std::as_const(folders)) {
        for (const QString& name : {QStringLiteral("config"), QStringLiteral("config.worktree")}) {
            const Contents config = contents(folder + QLatin1Char('/') + name);
            if (std::holds_alternative<Unreadable>(config))
                return QStringLiteral("unreadable ") + name;
            if (const QString* text = std::get_if<QString>(&config)) {
                const QString lower = text->toLower();
                for (const Pattern& pattern : configPatterns())
                    if (pattern.expression.match(lower).hasMatch())
                        return name + QStringLiteral(": ") + QLatin1String(pattern.label);
            }
        }
        const Contents attributes = contents(folder + QStringLiteral("/info/attributes"));
        if (std::holds_alternative<Unreadable>(attributes))
            return QStringLiteral("unreadable info/attributes");
        if (const QString* text = std::get_if<QString>(&attributes); text && text->toLower().contains(QLatin1String("filter=")))
            return QStringLiteral("info/attributes: filter attribute");
    }

    const Contents top = contents(root + QStringLiteral("/.gitattributes"));
    if (std::holds_alternative<Unreadable>(top))
        return QStringLiteral("unreadable .gitattributes");
    if (const QString* text = std::get_if<QString>(&top); text && text->toLower().contains(QLatin1String("filter=")))
        return QStringLiteral(".gitattributes: filter attribute");
    return std::nullopt;
}

QProcessEnvironment environment(const QProcessEnvironment& from)
{
    QProcessEnvironment env;
    for (const char* name : {"PATH", "HOME", "TMPDIR", "USER", "LOGNAME", "LANG"}) {
        const QString key = QString::fromLatin1(name);
        if (from.contains(key))
            env.insert(key, from.value(key));
    }
    if (!env.contains(QStringLiteral("PATH")))
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin"));
    env.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("GIT_CONFIG_SYSTEM"), QStringLiteral("/dev/null"));
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_ATTR_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    return env;
}

QStringList leadingOptions()
{
    QStringList args{QStringLiteral("--no-pager"), QStringLiteral("--no-optional-locks")};
    for (const char* setting :
         {"core.fsmonitor=false", "core.useBuiltinFSMonitor=false", "core.untrackedCache=false",
          "core.hooksPath=/dev/null", "core.pager=cat", "core.editor=/usr/bin/true", "core.sshCommand=/usr/bin/false",
          "core.askPass=/usr/bin/false", "core.attributesFile=/dev/null", "diff.external=/usr/bin/false",
          "gpg.program=/usr/bin/false", "credential.helper=", "status.submoduleSummary=false",
          "diff.ignoreSubmodules=all", "submodule.recurse=false"})
        args << QStringLiteral("-c") << QString::fromLatin1(setting);
    return args;
}

} // namespace qm::GitSafety
