/*
 * Keeps a locked table from key to picture with a count of holders: acquire counts up, release
 * counts down and drops the entry at zero. hold and letGo wrap these for a caller that stores its
 * key.
 */
#include "Theme/SharedPictures.h"

#include <QMutexLocker>

namespace qm {

SharedPictures& SharedPictures::shared()
{
    static SharedPictures pictures;
    return pictures;
}

QImage SharedPictures::acquire(const QString& key, const std::function<QImage()>& make)
{
    {
        QMutexLocker lock(&m_lock);
        if (auto it = m_entries.find(key); it != m_entries.end()) {
            ++it->holders;
            return it->picture;
        }
    }
    QImage picture = make();
    QMutexLocker lock(&m_lock);
    ++m_made;
    Entry& entry = m_entries[key];
    // Another thread may have filled the entry while make ran; the count is then above zero and
    // this picture is dropped.
    if (entry.holders == 0)
        entry.picture = std::move(picture);
    ++entry.holders;
    return entry.picture;
}

void SharedPictures::release(const QString& key)
{
    QMutexLocker lock(&m_lock);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    if (--it->holders <= 0)
        m_entries.erase(it);
}

QImage SharedPictures::hold(QString& held, const QString& key, const std::function<QImage()>& make)
{
    // Taken before the old one goes: for an unchanged key with one holder the count runs 1, 2, 1,
    // never reaching zero.
    QImage picture = acquire(key, make);
    letGo(held);
    held = key;
    return picture;
}

void SharedPictures::letGo(QString& held)
{
    if (held.isEmpty())
        return;
    release(held);
    held.clear();
}

qsizetype SharedPictures::size() const
{
    QMutexLocker lock(&m_lock);
    return m_entries.size();
}

qint64 SharedPictures::made() const
{
    QMutexLocker lock(&m_lock);
    return m_made;
}

} // namespace qm
