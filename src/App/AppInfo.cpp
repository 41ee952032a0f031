/*
 * Supplies the application's name, identifier and version; the build must define QUILLMOOR_VERSION
 * as a string literal.
 */
#include "App/AppInfo.h"

namespace qm {

QString AppInfo::name() { return QStringLiteral("Quillmoor"); }
QString AppInfo::identifier() { return QStringLiteral("app.quillmoor.Quillmoor"); }
QString AppInfo::version() { return QStringLiteral(QUILLMOOR_VERSION); }

} // namespace qm
