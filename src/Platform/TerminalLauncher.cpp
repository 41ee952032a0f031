/*
 * Finds a terminal program once and starts it in a given folder. open() turns its path into an
 * absolute folder, has resolve() pick the first candidate that exists, and passes the program, its
 * folder option and the working directory to the starter. name() and program() go through the same
 * resolve(), so whichever call comes first does the search and the others reuse m_program and
 * m_name. The lookups and the starter come in through Environment.
 */
#include "Platform/TerminalLauncher.h"

#include "Platform/NativePath.h"
#include "Platform/ProcessStarter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace qm {

TerminalLauncher::TerminalLauncher(Environment environment) : m_environment(std::move(environment)) {}

TerminalLauncher& TerminalLauncher::shared()
{
    static TerminalLauncher launcher(Environment{
        .preferred = []() -> std::optional<QString> {
            if (!qEnvironmentVariableIsSet("TERMINAL"))
                return std::nullopt;
            return qEnvironmentVariable("TERMINAL");
        },
        .findExecutable = [](const QString& program) -> QString {
            if (program.startsWith(QLatin1Char('/'))) {
                const QFileInfo info(program);
                return info.isFile() && info.isExecutable() ? program : QString();
            }
            return QStandardPaths::findExecutable(program);
        },
        .starter = &ProcessStarter::system(),
    });
    return launcher;
}

void TerminalLauncher::resolve()
{
    if (m_resolved)
        return;
    // Set before the search, so a search that finds nothing is not repeated either.
    m_resolved = true;
    QStringList candidates;
    if (m_environment.preferred) {
        // A value with spaces is a command line, which would need a shell to read: not used.
        if (const auto preferred = m_environment.preferred();
            preferred && !preferred->trimmed().isEmpty() && !preferred->contains(QLatin1Char(' ')))
            candidates.append(preferred->trimmed());
    }
    candidates << QStringLiteral("x-terminal-emulator") << QStringLiteral("gnome-terminal")
               << QStringLiteral("konsole") << QStringLiteral("xfce4-terminal") << QStringLiteral("xterm")
               << QStringLiteral("kgx") << QStringLiteral("foot") << QStringLiteral("kitty")
               << QStringLiteral("alacritty");
    for (const QString& candidate : std::as_const(candidates)) {
        const QString found = m_environment.findExecutable ? m_environment.findExecutable(candidate) : QString();
        if (found.isEmpty())
            continue;
        // The path is kept as found, with links unresolved; only the displayed name comes from the
        // link's target.
        m_program = found;
        const QString target = QFileInfo(found).canonicalFilePath();
        // The base name drops what follows the last dot: a link ending at "gnome-terminal.wrapper"
        // gives "gnome-terminal".
        m_name = QFileInfo(target.isEmpty() ? found : target).completeBaseName();
        return;
    }
}

QString TerminalLauncher::name()
{
    resolve();
    return m_name.isEmpty() ? QStringLiteral("Terminal") : m_name;
}

QString TerminalLauncher::program()
{
    resolve();
    return m_program;
}

QStringList TerminalLauncher::argumentsFor(const QString& program, const QString& folder)
{
    // The alternatives link points at one of the others: judge by what it resolves to.
    const QString target = QFileInfo(program).canonicalFilePath();
    const QString base = QFileInfo(target.isEmpty() ? program : target).completeBaseName();
    if (base == QLatin1String("gnome-terminal") || base == QLatin1String("mate-terminal")
        || base == QLatin1String("xfce4-terminal") || base == QLatin1String("tilix") || base == QLatin1String("kgx")
        || base == QLatin1String("foot") || base == QLatin1String("alacritty"))
        return {QStringLiteral("--working-directory=") + folder};
    if (base == QLatin1String("kitty"))
        return {QStringLiteral("--directory=") + folder};
    // Takes the option and the folder as two separate arguments, unlike the joined
    // "--option=folder" forms above.
    if (base == QLatin1String("konsole"))
        return {QStringLiteral("--workdir"), folder};
    // Any other program, xterm for one, gets no option and relies on the working directory that
    // open() sets.
    return {};
}

bool TerminalLauncher::open(const QString& path)
{
    // Looked at by its own bytes: through QFileInfo a folder "d\xff" would be judged (and opened)
    // as its sibling "d\xef\xbf\xbd".
    struct stat st;
    // stat() follows links, so a link to a folder counts as that folder.
    if (path.isEmpty() || ::stat(NativePath::encode(path).constData(), &st) != 0)
        return false;
    // Joined as plain text: with the current folder "/home/u", "a/b.txt" becomes
    // "/home/u/a/b.txt", and as a file it opens "/home/u/a".
    const QString absolute = path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    const QString folder = S_ISDIR(st.st_mode) ? absolute : NativePath::folderOf(absolute);
    resolve();
    if (m_program.isEmpty() || !m_environment.starter)
        return false;
    return m_environment.starter->startDetached(m_program, argumentsFor(m_program, folder), folder);
}

} // namespace qm
