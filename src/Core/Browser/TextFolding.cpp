#include "Core/Browser/TextFolding.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace qm::TextFolding {

namespace {

// QCollator is not safe to share between threads; each listing or arranging thread keeps its own.
QCollator& collator()
{
    thread_local QCollator instance = [] {
        // The C locale would compare code points ("F" before "e"); people get their language's
        // order, and English order when the system names no language.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c{locale};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return instance;
}

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString fold(const QString& text)
{
    // Plain ASCII has nothing to decompose and no marks; folding it is lower-casing it.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLower();
    // Compatibility decomposition takes care of width and splits accents off their letters.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QString trimmedSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool searchesBelow(const QString& query)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmedSpaces(query));
    int count = 0;
    while (count < 2 && finder.toNextBoundary() != -1)
        ++count;
    return count >= 2;
}

int compareNames(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

std::shared_ptr<const FileItem::NameKeys> keysFor(const QString& name)
{
    return std::make_shared<const FileItem::NameKeys>(
        FileItem::NameKeys{collator().sortKey(name), fold(name)});
}

void prepare(FileItem& item)
{
    if (!item.keys)
        item.keys = keysFor(item.name);
}

int compareKeys(const FileItem& a, const FileItem& b)
{
    if (a.keys && b.keys)
        return a.keys->collation.compare(b.keys->collation);
    return compareNames(a.name, b.name);
}

} // namespace qm::TextFolding
