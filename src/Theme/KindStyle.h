#pragma once

// How a kind of file looks wherever the views show one: its base colour (0xRRGGBB, which the
// Theme's categoryColor and categorySoft turn into the shown tones) and the name of its symbol.
// Pure; any thread.

#include "Models/FileKind.h"

#include <QString>

namespace qm {

class KindStyle {
public:
    static quint32 hex(FileKind kind);
    static QString symbol(FileKind kind);
};

} // namespace qm
