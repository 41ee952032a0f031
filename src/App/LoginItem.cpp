/*
 * Manages the autostart entry that opens the program at login. The entry's text is built in
 * layers: each argument is quoted, the joined command is escaped as a desktop-file string, and the
 * result is placed in the template. The entry file itself is the only state, so isEnabled() looks
 * at the disk each time.
 */
#include "App/LoginItem.h"

#include "App/AppInfo.h"
#include "Platform/Paths.h"
#include "Platform/OwnFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The second layer, applied after quoting. The argument /a$b is first quoted as "/a\$b" and then
// written as "/a\\$b".
QString escapeString(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}
} // namespace

QString LoginItem::entryPath()
{
    return Paths::configHome() + QStringLiteral("/autostart/") + AppInfo::identifier() + QStringLiteral(".desktop");
}

QString LoginItem::quoteArgument(const QString& argument)
{
    QString arg = argument;
    // Percent signs are doubled whether or not quotes follow: /opt/50% off/app becomes "/opt/50%%
    // off/app", quoted because of the space.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument needs quotes, or it would vanish from the command.
    bool needsQuotes = arg.isEmpty();
    for (const QChar c : arg)
        needsQuotes = needsQuotes || isReserved(c);
    if (!needsQuotes)
        return arg;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}

QString LoginItem::execValue(const QStringList& argv)
{
    QStringList parts;
    for (const QString& arg : argv)
        parts.append(quoteArgument(arg));
    return escapeString(parts.join(QLatin1Char(' ')));
}

QString LoginItem::entryText(const QString& program)
{
    // The three values go into one arg() call, which replaces the markers in a single pass.
    // Chained calls could take a percent sign and digit within the program's path for a marker.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(AppInfo::name(), execValue({program}), AppInfo::identifier());
}

bool LoginItem::set(bool enabled, const QString& program)
{
    const QString path = entryPath();
    if (enabled) {
        if (program.isEmpty())
            return false;
        // An entry left from before is not this one: only a complete write counts.
        QString error;
        if (!OwnFileWriter::writeFile(path, entryText(program).toUtf8(), &error)) {
            qWarning("Cannot write the login entry %s: %s", qPrintable(path), qPrintable(error));
            return false;
        }
        return isEnabled();
    }
    if (QFile::exists(path) && !QFile::remove(path))
        qWarning("Cannot remove the login entry %s", qPrintable(path));
    // Answers from the disk, so a failed removal still gives true.
    return isEnabled();
}

bool LoginItem::set(bool enabled) { return set(enabled, QCoreApplication::applicationFilePath()); }

bool LoginItem::isEnabled() { return QFileInfo(entryPath()).isFile(); }

} // namespace qm
