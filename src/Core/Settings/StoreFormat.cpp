#include "Core/Settings/StoreFormat.h"

namespace qm::StoreFormat {

QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != QLatin1Char('-') : !isxdigit(c.toLatin1()) || c.unicode() > 0x7f)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

double secondsSinceReference(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0 - referenceOffset;
}

double nowSinceReference()
{
    return secondsSinceReference(QDateTime::currentDateTimeUtc());
}

QByteArray escapeSlashes(const QByteArray& json)
{
    QByteArray out = json;
    out.replace("/", "\\/");
    return out;
}

} // namespace qm::StoreFormat
