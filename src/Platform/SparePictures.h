#pragma once

// A few pictures handed out before, kept so that the next one is written over a picture nobody else
// holds any more instead of into fresh memory: a clip played on then takes none per frame (a fresh
// picture's first touch, and its return to the system when let go on another thread, cost more than
// the work on its pixels). A picture still held elsewhere (shown, waiting to be, or in a texture) is
// never handed out again, since copies of a QImage share its pixels. The oldest picture is let go once
// `most` are kept. One thread at a time, the owner's. Nothing fails: with no kept picture free, the
// caller makes one.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <vector>

namespace qm {

class SparePictures {
public:
    explicit SparePictures(std::size_t most) : m_most(most) {}

    // The first kept picture that nobody else holds (of `size`, unless that is left out), left in its
    // place for the caller to write over; nullptr when every one is held or of another size.
    QImage* free(QSize size = {});
    // The same picture taken out (a null picture when there is none); keep() puts it back, last.
    QImage take(QSize size = {});
    // Keeps `picture` last, after dropping the places take() emptied and, with `most` kept, the
    // oldest; the picture as kept.
    QImage& keep(QImage picture);

private:
    std::vector<QImage> m_pictures;   // oldest first; null where one was taken out
    std::size_t m_most;
};

} // namespace qm
