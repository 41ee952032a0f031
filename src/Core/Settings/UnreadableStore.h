#pragma once

// Stored data that can no longer be decoded is put aside, never overwritten; the store then starts
// empty. Nothing here deletes anything.

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qm {

class Defaults;

class UnreadableStore {
public:
    // Moves the store file at `path` to "<stem>.unreadable-<seconds>[-n][.ext]" in its folder and
    // returns the new path. When the move fails, the bytes are copied to that name instead (the
    // original may then be replaced). When neither works, returns nothing and the path stays
    // protected: mayOverwrite(path) is false until a later set-aside succeeds, and the store must not
    // write the file.
    static std::optional<QString> setAside(const QString& path,
                                           const QDateTime& now = QDateTime::currentDateTimeUtc());
    static bool mayOverwrite(const QString& path);

    // A list kept as JSON data under `key`. Missing: empty. Undecodable as a whole (the array or any
    // element): empty, and the stored value is copied once, unchanged, to key + ".unreadable" (a copy
    // already there is kept).
    template <typename T>
    static QList<T> list(const QString& key, Defaults& store,
                         const std::function<std::optional<T>(const QJsonValue&)>& decode)
    {
        const std::optional<QJsonArray> array = jsonArray(key, store);
        if (!array)
            return {};
        QList<T> result;
        result.reserve(array->size());
        for (const QJsonValue& element : *array) {
            std::optional<T> item = decode(element);
            if (!item) {
                keepUnreadable(key, store);
                return {};
            }
            result.append(std::move(*item));
        }
        return result;
    }

    static QString unreadableKey(const QString& key) { return key + QStringLiteral(".unreadable"); }

    // The JSON array under `key`; nothing when the key is missing, or (after keeping the copy) when
    // the value is no JSON array.
    static std::optional<QJsonArray> jsonArray(const QString& key, Defaults& store);
    // Copies the value under `key` to key + ".unreadable" unless that key holds something already.
    static void keepUnreadable(const QString& key, Defaults& store);
};

} // namespace qm
