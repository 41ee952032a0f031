#pragma once

#include <QString>

namespace qm::NameTypes {

// Content type (MIME name) of a file judged by its name alone, exactly as the shared MIME database
// answers it; empty when the database knows no type for the name. Thread-safe.
//
// The database's answer for most names depends only on how the name ends (the "*.ext" patterns), so
// answers are kept per ending, in its exact case; a folder of thousands of files asks the database
// once per distinct ending. Names that a whole-name or wildcard pattern could match (Makefile,
// README*, lib.so.1) are always asked.
QString contentType(const QString& name);

// The database's own answer, never kept; what contentType() must always equal.
QString askDatabase(const QString& name);

} // namespace qm::NameTypes
