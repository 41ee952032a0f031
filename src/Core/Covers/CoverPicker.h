#pragma once

// Chooses up to four covers among a listing: pictures first (images, videos and documents whose
// previews show something, audio with embedded artwork, packages), then documents as pages when
// there are too few pictures. Items are judged six at a time, at most 48 previews are inspected per
// choice, and the choice stops at four pictures. Choices are remembered per exact listing (the whole
// list of paths is the key, so two listings never share an entry) in a memo of at most 128 entries,
// emptied whole when full. warm() judges a listing and its per-kind subsets 0.25 s after it loads,
// but only while a view shows covers (holds a `Viewer`): with none, no cover is shown, so warm() only
// notes the listing (nothing is judged, read or decoded, no timer waits), and the first viewer warms
// the latest listing. A newer warm-up cancels the older one; the last viewer leaving cancels it too.
// judgedCount() tells how many items were judged so far (each may read or decode its file). Main thread only; the verdicts come from the thumbnail
// cache through `CoverVerdicts`, whose answers arrive later on the main thread.

#include "Models/FileItem.h"
#include "Platform/CancelToken.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace qm {

// The thumbnail cache's two judgements, as the picker needs them.
class CoverVerdicts {
public:
    virtual ~CoverVerdicts() = default;
    virtual void hasEmbeddedArtwork(const QString& path, QObject* context, std::function<void(bool)> answer) = 0;
    virtual void previewHasContent(const QString& path, double side, QObject* context,
                                   std::function<void(bool)> answer) = 0;
};

class CoverPicker : public QObject {
    Q_OBJECT
public:
    enum class Style { picture, page };
    struct Cover {
        FileItem item;
        Style style = Style::picture;
        bool operator==(const Cover& other) const { return item == other.item && style == other.style; }
    };
    using Covers = QList<Cover>;

    static constexpr int candidateLimit = 600;
    static constexpr int batchSize = 6;
    static constexpr int previewBudget = 48;
    static constexpr int wanted = 4;
    static constexpr int memoLimit = 128;
    static constexpr double previewSide = 74;

    explicit CoverPicker(CoverVerdicts& verdicts, int warmDelayMs = 250, QObject* parent = nullptr);
    ~CoverPicker() override;

    static CoverPicker& shared();

    static QList<FileItem> candidates(const QList<FileItem>& listing);
    // From the memo at once when known, else chosen and remembered (unless cancelled meanwhile).
    void covers(const QList<FileItem>& items, QObject* context, std::function<void(Covers)> done);
    std::optional<Covers> remembered(const QList<FileItem>& items) const;
    void warm(const QList<FileItem>& listing);
    // Whether a warm-up is waiting or running.
    bool isWarming() const;
    // Held by a view while it shows covers; dropping the last one stops warming.
    using Viewer = std::shared_ptr<void>;
    Viewer showCovers();
    int viewerCount() const { return m_viewers; }
    // Items handed to judgement since the picker was made, warm-ups and covers() alike.
    qsizetype judgedCount() const { return m_judged; }

Q_SIGNALS:
    void warmed();   // a warm-up went through all its lists

private:
    struct Pick;
    static QStringList memoKey(const QList<FileItem>& items);
    void pick(const QList<FileItem>& items, CancelToken cancel, std::function<void(std::optional<Covers>)> done);
    void remember(const QStringList& key, const Covers& covers);
    void runWarm(QList<QList<FileItem>> lists, CancelToken cancel);
    void viewerLeft();

    CoverVerdicts& m_verdicts;
    QHash<QStringList, Covers> m_memo;
    QTimer* m_warmTimer = nullptr;
    QList<FileItem> m_warmListing;
    CancelToken m_warming;
    int m_viewers = 0;
    qsizetype m_judged = 0;
};

} // namespace qm
