#include "Platform/KeptTexts.h"

#include <QStringView>

#include <algorithm>

namespace qm {

void KeptTexts::add(QString& text)
{
    // A literal or raw text has no block of its own to leave behind.
    if (text.isEmpty() || !text.data_ptr().isMutable())
        return;
    m_texts.push_back(&text);
}

void KeptTexts::pack()
{
    // Equal texts, whether they shared a block or not, get one copy.
    QHash<QStringView, qsizetype> offsets;
    offsets.reserve(qsizetype(m_texts.size()));
    qsizetype total = 0;
    for (const QString* text : m_texts) {
        const QStringView view(*text);
        if (offsets.contains(view))
            continue;
        offsets.insert(view, total);
        total += text->size() + 1;   // each text ends with a zero, as every QString's does
    }
    if (total == 0)
        return;
    QString block(total, Qt::Uninitialized);
    QChar* out = block.data();
    for (auto it = offsets.cbegin(); it != offsets.cend(); ++it) {
        std::copy_n(it.key().data(), it.key().size(), out + it.value());
        out[it.value() + it.key().size()] = QChar(u'\0');
    }
    // Each string is pointed at its copy only now: the views above read the strings' own blocks.
    std::vector<qsizetype> placed;
    placed.reserve(m_texts.size());
    for (const QString* text : m_texts)
        placed.push_back(offsets.value(QStringView(*text)));
    offsets.clear();
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        QString& text = *m_texts[i];
        QString::DataPointer shared = block.data_ptr();   // one more holder of the block
        shared.ptr += placed[i];
        shared.size = text.size();
        text = QString(std::move(shared));
    }
    m_texts.clear();
}

} // namespace qm
