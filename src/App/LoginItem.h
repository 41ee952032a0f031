#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// Opening at login: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/<identifier>.desktop).
// Main thread. A write that fails (folder not made, disk full, short write, commit refused) is logged
// and answered false, leaving any entry from before as it was; a removal that fails is logged.
class LoginItem {
public:
    static QString entryPath();
    // Writes or removes the entry for `program`; answers whether the entry is in place afterwards
    // (enabling: whether this program's entry was written).
    static bool set(bool enabled, const QString& program);
    static bool set(bool enabled);     // this program's own path
    static bool isEnabled();

    // One Exec argument, quoted and escaped by the Desktop Entry rules ("%" as "%%"; reserved
    // characters inside double quotes with "\"", "`", "$" and "\" escaped), before the string escapes.
    static QString quoteArgument(const QString& argument);
    // The Exec value as written in the file (string escapes applied: "\" as "\\", line feeds as "\n").
    static QString execValue(const QStringList& argv);
    static QString entryText(const QString& program);
};

} // namespace qm
