/*
 * Reuses image buffers: take() leaves a null picture in the slot it empties, and keep() clears
 * such slots before counting, so they never push out a real picture.
 */
#include "Platform/SparePictures.h"

#include <utility>

namespace qm {

QImage* SparePictures::free(QSize size)
{
    for (QImage& picture : m_pictures) {
        // A null picture does not count as detached, so emptied slots are skipped.
        if ((!size.isValid() || picture.size() == size) && picture.isDetached())
            return &picture;
    }
    return nullptr;
}

QImage SparePictures::take(QSize size)
{
    QImage* picture = free(size);
    return picture ? std::exchange(*picture, {}) : QImage();
}

QImage& SparePictures::keep(QImage picture)
{
    std::erase_if(m_pictures, [](const QImage& p) { return p.isNull(); });
    if (!m_pictures.empty() && m_pictures.size() >= m_most)
        m_pictures.erase(m_pictures.begin());
    m_pictures.push_back(std::move(picture));
    return m_pictures.back();
}

} // namespace qm
