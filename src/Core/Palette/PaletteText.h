#pragma once

// How the palette compares text: a query is trimmed of spaces and tabs (not line breaks) and folded;
// titles are folded without trimming. Folding is compatibility decomposition (NFKD, so a full-width
// letter becomes its plain form), combining marks dropped (é matches e), then case folding. Pure
// functions, any thread; they cannot fail.

#include <QString>

namespace qm {

struct PaletteText {
    static QString fold(const QString& text);
    static QString trimmed(const QString& query);
    // The folded, trimmed query: empty when nothing is left.
    static QString foldedQuery(const QString& query) { return fold(trimmed(query)); }
};

} // namespace qm
