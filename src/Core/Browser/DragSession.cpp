/*
 * Follows one drag at a time as a path list, a set of comparison keys and a generation number.
 * While a timer polls the mouse buttons, a release leads through tick() to settle(), which
 * announces the end at once but forgets the files only after a delay; end() does both immediately.
 * Drop code takes expandable() before calling end(), because end() empties the lists it copies.
 */
#include "Core/Browser/DragSession.h"

#include "Platform/FilePasteboard.h"
#include "Platform/NativePath.h"
#include "Platform/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

namespace qm {

DragSession::DragSession(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks))
{
    m_abandonWatch.setInterval(abandonWatchMs);
    connect(&m_abandonWatch, &QTimer::timeout, this, &DragSession::tick);
}

DragSession& DragSession::shared()
{
    static DragSession* instance = new DragSession;
    return *instance;
}

// Both the dragged and the dropped path pass through here, so two spellings of one file compare
// equal. A missing file has no canonical path and keeps its cleaned one.
QString DragSession::key(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    if (!canonical.isEmpty())
        clean = canonical;
    // The prefix without its last slash is 8 characters, so "/private/tmp/a" becomes "/tmp/a".
    if (clean.startsWith(QLatin1String("/private/")))
        clean = clean.mid(8);
    return clean.normalized(QString::NormalizationForm_C);
}

int DragSession::begin(const QStringList& paths, const std::optional<Grip>& grip, const std::optional<QString>& grabbed)
{
    // Files of an earlier drag may still be held during its settle delay; that drag is closed
    // before the new one is recorded.
    if (!m_paths.isEmpty())
        end();
    // The new number turns a delayed clearing left over from an earlier drag into a no-op.
    ++m_generation;
    m_paths = paths;
    m_keys.clear();
    for (const QString& path : paths)
        m_keys.insert(key(path));
    m_grip = grip;
    if (m_hooks.clearRowHover)
        m_hooks.clearRowHover();
    m_abandonWatch.start();
    if (m_hooks.showBadge)
        m_hooks.showBadge(paths, grabbed);
    return m_generation;
}

void DragSession::tick()
{
    const bool pressed = m_hooks.buttonsPressed ? m_hooks.buttonsPressed() : QGuiApplication::mouseButtons() != Qt::NoButton;
    if (pressed)
        return;
    // Queued instead of called directly, so events already posted to this object's thread get
    // their turn before the drag is settled.
    QPointer<DragSession> self(this);
    QMetaObject::invokeMethod(this, [self] { if (self) self->settle(); }, Qt::QueuedConnection);
}

void DragSession::announceEnd()
{
    if (m_hooks.hideBadge)
        m_hooks.hideBadge();
    if (m_hooks.clearRowHover)
        m_hooks.clearRowHover();
    if (m_hooks.shelfEndCatchingDrag)
        m_hooks.shelfEndCatchingDrag();
    NotificationCenter::shared().post(didEnd());
}

void DragSession::settle()
{
    m_abandonWatch.stop();
    if (m_paths.isEmpty() && !catching())
        return;
    announceEnd();
    // The badge goes now; the dragged files stay known a little longer for a drop still landing.
    const int generation = m_generation;
    QPointer<DragSession> self(this);
    // Clears only the drag it was started for: if begin() has run since, the generations differ
    // and the newer files stay.
    QTimer::singleShot(settleDelayMs, this, [self, generation] {
        if (!self || self->m_generation != generation)
            return;
        self->m_paths.clear();
        self->m_keys.clear();
        self->m_grip.reset();
    });
}

void DragSession::end()
{
    m_abandonWatch.stop();
    if (m_paths.isEmpty() && !catching())
        return;
    // Emptied before the announcement, so listeners find no paths here, whereas those told by
    // settle() can still read them.
    m_paths.clear();
    m_keys.clear();
    m_grip.reset();
    announceEnd();
}

std::function<QStringList(const QStringList&)> DragSession::expandable() const
{
    // Copies, so the returned function keeps working after end() and touches no member from
    // another thread.
    const QStringList paths = m_paths;
    const QSet<QString> keys = m_keys;
    return [paths, keys](const QStringList& dropped) {
        if (paths.isEmpty() || dropped.size() != 1)
            return dropped;
        // With a, b and c dragged, a drop of b alone yields all three; an unrelated file comes
        // back as it is.
        return keys.contains(key(dropped.first())) ? paths : dropped;
    };
}

QMimeData* DragSession::mimeData(const QStringList& paths) { return FilePasteboard::mimeData(paths); }

QVariantMap DragSession::mimeMap(const QStringList& paths)
{
    QByteArray uriList;
    QByteArray gnome = "copy";
    for (const QString& path : paths) {
        const QByteArray url = NativePath::fileUrl(path).toEncoded();
        uriList += url + "\r\n";
        // The first line names the action and each URL follows a newline, with none at the end,
        // whereas the URI list closes each entry with CR LF.
        gnome += '\n' + url;
    }
    return {{QString::fromLatin1(FilePasteboard::uriListType), QString::fromUtf8(uriList)},
            {QString::fromLatin1(FilePasteboard::gnomeCopiedType), QString::fromUtf8(gnome)}};
}

} // namespace qm

#include "moc_DragSession.cpp"
