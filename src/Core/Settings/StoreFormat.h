#pragma once

// Small encoding rules shared by the stores' JSON: identities as upper-case hyphenated UUIDs (either
// case accepted on reading), dates as seconds since 2001-01-01 00:00:00 UTC, and forward slashes
// escaped inside strings. Pure functions; any thread.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace qm::StoreFormat {

// Seconds between 1970-01-01 and 2001-01-01.
inline constexpr double referenceOffset = 978'307'200.0;

QString uuidText(const QUuid& id);                      // "0F3A...-..." upper case, 36 characters
std::optional<QUuid> parseUuid(const QString& text);    // only the 36-character hyphenated form
double secondsSinceReference(const QDateTime& time);
double nowSinceReference();
// JSON text with every "/" written as "\/" (a slash only ever occurs inside strings in JSON).
QByteArray escapeSlashes(const QByteArray& json);

} // namespace qm::StoreFormat
