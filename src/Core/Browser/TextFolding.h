#pragma once

#include "Models/FileItem.h"

#include <QString>

namespace qm::TextFolding {

// Folds for matching: case, diacritics and width differences removed (ETUDE, étude and ｅｔｕｄｅ
// fold alike). For comparison only, never shown.
QString fold(const QString& text);

// Trims spaces and tabs from both ends; line breaks stay, as in the search field.
QString trimmedSpaces(const QString& text);

// Whether a search text asks for a search below the folder (Return in the search field): two
// characters or more once trimmed; a shorter one clears the found items instead.
bool searchesBelow(const QString& query);

// Natural, case-insensitive, locale-aware order: file2 before file10. Negative, zero or positive.
int compareNames(const QString& a, const QString& b);

// The precomputed name keys of a record, made with this thread's collator.
std::shared_ptr<const FileItem::NameKeys> keysFor(const QString& name);

// Attaches name keys to a record that has none.
void prepare(FileItem& item);

// Orders two records by name through their keys (computing them when missing).
int compareKeys(const FileItem& a, const FileItem& b);

} // namespace qm::TextFolding
