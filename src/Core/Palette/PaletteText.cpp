/*
 * Folds text so that matching ignores case and combining marks, and strips spaces and tabs from
 * the ends of a query.
 */
#include "Core/Palette/PaletteText.h"

namespace qm {

QString PaletteText::fold(const QString& text)
{
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    if (plain)
        return text.toLower(); // ASCII: folding is lower-casing
    // Decomposing splits "É" into "E" and a separate accent, which the loop drops, leaving "e"
    // after case folding; a composed letter would keep its accent.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QString PaletteText::trimmed(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(query[start]))
        ++start;
    // For a query of blanks only, end already equals start here, so the result is empty.
    while (end > start && blank(query[end - 1]))
        --end;
    return query.mid(start, end - start);
}

} // namespace qm
