#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace qm {

// The eight kinds of file the browser, the index and the dashboard group by. Stored by rawValue().
class FileKind {
public:
    enum Value : quint8 { folder, audio, video, image, document, archive, code, other };

    constexpr FileKind(Value value = other) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // Every kind, in declaration order.
    static constexpr std::array<FileKind, 8> allCases()
    {
        return {folder, audio, video, image, document, archive, code, other};
    }

    // "folder", "audio", ... as stored by the index.
    QString rawValue() const;
    // Exactly the eight raw values; anything else gives nothing.
    static std::optional<FileKind> fromRawValue(QStringView raw);

    // Localised name ("Documents" is plural, the others singular).
    QString label() const;
    bool isPlayable() const { return m_value == audio || m_value == video; }

    // Kind from a content type (a MIME type name; empty when the system reports none). Directories
    // are folders whatever their type. Thread-safe.
    static FileKind classify(const QString& contentType, bool isDirectory);

    // Kind from a file-name extension alone (no dot, any case); never `folder`. Thread-safe.
    static FileKind fromExtension(QStringView extension);

private:
    Value m_value;
};

} // namespace qm
