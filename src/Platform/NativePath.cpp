#include "Platform/NativePath.h"

namespace qm {

namespace {

constexpr char16_t escapeBase = 0xDC00;

// An escaped byte is a low surrogate in U+DC80..U+DCFF that is not the second half of a pair (the
// low half of a real character such as U+1F480 lies in the same range).
bool isEscapeAt(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit < 0xDC80 || unit > 0xDCFF)
        return false;
    return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
}

// The length of the valid UTF-8 sequence starting at `p` (of `left` bytes), or 0 when it is not one.
int validSequence(const unsigned char* p, qsizetype left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int length;
    char32_t min;
    char32_t cp;
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        min = 0x80;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        min = 0x800;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        min = 0x10000;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString NativePath::decode(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const int length = validSequence(p + i, n - i);
        if (length == 0) {
            out.append(QChar(char16_t(escapeBase + p[i])));
            ++i;
        } else {
            out.append(QString::fromUtf8(reinterpret_cast<const char*>(p + i), length));
            i += length;
        }
    }
    return out;
}

QByteArray NativePath::encode(QStringView text)
{
    if (!hasEscapes(text))
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isEscapeAt(text, i))
            continue;
        const char16_t unit = text[i].unicode();
        out += text.mid(start, i - start).toUtf8();
        out += char(unit - escapeBase);
        start = i + 1;
    }
    out += text.mid(start).toUtf8();
    return out;
}

QString NativePath::display(QStringView text)
{
    QString out = text.toString();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscapeAt(text, i))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

bool NativePath::hasEscapes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isEscapeAt(text, i))
            return true;
    return false;
}

QString NativePath::folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString NativePath::nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QUrl NativePath::fileUrl(QStringView path)
{
    if (!path.startsWith(u'/'))
        return QUrl::fromLocalFile(path.toString());
    // The empty host keeps a path that starts with "//" a path ("file:////x").
    return QUrl::fromEncoded("file://" + encode(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString NativePath::localPath(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return url.toLocalFile();
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace qm
