/*
 * Converts whole values to and from binary property lists, each call using its own local writer or
 * reader.
 */
#include "Platform/PropertyListFormat.h"

#include <QStringList>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qm {

using namespace plist;

// ---------------------------------------------------------------------------------------------
// Whole documents

QByteArray PropertyList::encode(const QVariant& value)
{
    PropertyListWriter writer;
    if (!writer.writeVariant(value))
        return {};
    return writer.finish();
}

QVariant PropertyList::decode(const QByteArray& bytes, QString* error)
{
    PropertyListReader reader;
    // The default whole check refuses damage, cycles and shared containers before any value is
    // built.
    if (!reader.open(bytes, error))
        return {};
    // Strings and data are copied out, so the result outlives the local reader.
    return reader.root().toVariant();
}

} // namespace qm
