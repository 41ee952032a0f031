#include "Platform/Defaults.h"

#include "Platform/FileSetAside.h"
#include "Platform/OwnFileWriter.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/SerialQueue.h"
#include "Platform/StoredFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <atomic>
#include <bit>
#include <cmath>
#include <utility>

namespace qm {

Q_LOGGING_CATEGORY(lcDefaults, "quillmoor.defaults")

struct Defaults::State {
    QString path;
    QVariantMap values;
    bool loadFailed = false;
    bool readOnly = false;     // the file on disk could not be read or set aside: never write over it
    QString setAsidePath;
    QString loadError;
    QString writeError;        // the last write's failure; empty once one succeeds

    // The writer: a change marks the copy dirty and schedules one write, which waits `writeDelay`
    // for more changes (or a flush) before it takes a snapshot and writes it.
    std::chrono::milliseconds writeDelay;
    bool dirty = false;
    bool writeScheduled = false;
    int flushRequests = 0;
    std::atomic<int> writes{0};
    std::unique_ptr<SerialQueue> writer;   // made on the first change
};

namespace {

// Settings are a few kilobytes; a file far above that (a runaway writer, something put in its place)
// is judged by its size and set aside unread, never read whole into memory at every start.
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

std::mutex g_sharedMutex;
Defaults* g_defaults = nullptr;

// The value as it will read back from the file: ints widen to qlonglong, floats to double, string
// lists and hashes become lists and maps. Invalid when the value has a kind the file cannot hold.
// Flags, numbers, texts and lists of them (the values set at every start) are converted here
// directly; the rest goes through an encoding and a decoding, which cost about a hundred times more.
QVariant normalised(const QVariant& value)
{
    if (PropertyList::isSignedInteger(value.typeId()))
        return qlonglong(value.toLongLong());
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString: {
        // An empty text reads back empty, not null.
        const QString text = value.toString();
        return text.isNull() ? QString(QLatin1String("")) : text;
    }
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(normalised(text));
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            QVariant stored = normalised(element);
            if (!stored.isValid())
                return {};
            list.append(std::move(stored));
        }
        return list;
    }
    default: {
        const QByteArray bytes = PropertyList::encode(value);
        if (bytes.isEmpty())
            return {};
        return PropertyList::decode(bytes);
    }
    }
}

// Whether two normalised values would be written alike. QVariant's own equality takes 1, 1.0 and
// true for the same value, and NaN for none.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::Double:
        return std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    case QMetaType::QString:
        return a.toString() == b.toString();
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameStored(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    default:
        return PropertyList::encode(a) == PropertyList::encode(b);
    }
}

} // namespace

Defaults& Defaults::shared()
{
    std::lock_guard lock(g_sharedMutex);
    if (!g_defaults) {
        g_defaults = new Defaults(Paths::configFolder() + QStringLiteral("/defaults.plist"));
        // The shared store lives until the process ends; its writer must not. Left running, a write
        // still waiting out its delay ran during the exit's static teardown, reading Qt's freed
        // globals (or never ran, losing the change). When the application object goes, whatever is
        // pending is written and the writer stopped, in any process, whatever its own quit wiring.
        qAddPostRoutine(&Defaults::finishShared);
    }
    return *g_defaults;
}

void Defaults::finishShared()
{
    std::lock_guard lock(g_sharedMutex);
    if (g_defaults)
        g_defaults->stopWriter();
}

void Defaults::stopWriter()
{
    flush();
    std::unique_ptr<SerialQueue> writer;
    {
        std::lock_guard l(m_mutex);
        writer = std::move(d->writer);
    }
    writer.reset();   // joins the idle thread; a later change starts another
}

void Defaults::resetShared()
{
    std::lock_guard lock(g_sharedMutex);
    delete g_defaults;
    g_defaults = nullptr;
}

Defaults::Defaults(const QString& filePath, QObject* parent, std::chrono::milliseconds writeDelay)
    : QObject(parent), d(std::make_unique<State>())
{
    d->path = filePath;
    d->writeDelay = writeDelay;

    StoredFile::Contents contents = StoredFile::read(filePath, maxFileBytes);
    const QString& openError = contents.error;
    switch (contents.status) {
    case StoredFile::Status::Missing:
        return;
    case StoredFile::Status::Unreadable:
        // Present but unreadable (permissions): keep whatever it holds, start empty in memory.
        d->loadFailed = true;
        d->readOnly = true;
        d->loadError = openError;
        qCWarning(lcDefaults) << "cannot read" << filePath << ":" << d->loadError << "- changes stay in memory";
        return;
    case StoredFile::Status::NotRegular:
        d->loadFailed = true;
        d->loadError = openError;
        // A folder may hold someone's files: it stays where it is. Anything else (a FIFO, a socket,
        // a link) is never read, only moved out of the way.
        if (QFileInfo(filePath).isDir() && !QFileInfo(filePath).isSymLink()) {
            d->readOnly = true;
            qCWarning(lcDefaults) << filePath << "is a folder - changes stay in memory";
            return;
        }
        d->setAsidePath = FileSetAside::setAside(filePath);
        d->readOnly = d->setAsidePath.isEmpty();
        qCWarning(lcDefaults) << filePath << "is not a regular file; set aside as" << d->setAsidePath;
        return;
    case StoredFile::Status::Opened:
        break;
    }

    QString error;
    if (contents.tooLarge) {
        error = QStringLiteral("the file is larger than %1 MiB").arg(maxFileBytes / (1024 * 1024));
    } else {
        const QVariant root = PropertyList::decode(std::exchange(contents.bytes, {}), &error);
        if (root.typeId() == QMetaType::QVariantMap) {
            d->values = root.toMap();
            return;
        }
        if (error.isEmpty())
            error = QStringLiteral("the top-level value is not a dictionary");
    }
    d->loadFailed = true;
    d->loadError = error;
    d->setAsidePath = FileSetAside::setAside(filePath);
    if (d->setAsidePath.isEmpty()) {
        d->readOnly = true;
        qCWarning(lcDefaults) << "cannot decode" << filePath << "(" << error
                              << ") and cannot set it aside - changes stay in memory";
    } else {
        qCWarning(lcDefaults) << "cannot decode" << filePath << "(" << error << "); set aside as"
                              << d->setAsidePath;
    }
}

Defaults::~Defaults()
{
    flush();
    d->writer.reset();
}

QString Defaults::filePath() const { return d->path; }

bool Defaults::contains(const QString& key) const
{
    std::lock_guard l(m_mutex);
    return d->values.contains(key);
}

QStringList Defaults::keys() const
{
    std::lock_guard l(m_mutex);
    return d->values.keys();
}

QVariant Defaults::value(const QString& key) const
{
    std::lock_guard l(m_mutex);
    return d->values.value(key);
}

std::optional<bool> Defaults::boolValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Defaults::integerValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double) {
        // A number with a whole value counts as an integer; a fraction does not.
        const double r = v.toDouble();
        if (std::isfinite(r) && r == std::trunc(r) && r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)
            return qint64(r);
    }
    return std::nullopt;
}

std::optional<double> Defaults::realValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Defaults::stringValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> Defaults::dataValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QVariantList> Defaults::arrayValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> Defaults::dictionaryValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

std::optional<QStringList> Defaults::stringListValue(const QString& key) const
{
    const auto list = arrayValue(key);
    if (!list)
        return std::nullopt;
    QStringList out;
    out.reserve(list->size());
    for (const QVariant& v : *list) {
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

void Defaults::changedLocked()
{
    d->dirty = true;
    if (d->readOnly || d->writeScheduled)
        return;
    d->writeScheduled = true;
    if (!d->writer)
        d->writer = std::make_unique<SerialQueue>(QStringLiteral("app.quillmoor.defaults-writer"));
    d->writer->async([this] { writePending(); });
}

void Defaults::writePending()
{
    QVariantMap snapshot;
    {
        std::unique_lock l(m_mutex);
        m_flushWake.wait_for(l, d->writeDelay, [this] { return d->flushRequests > 0; });
        d->writeScheduled = false;
        if (!d->dirty || d->readOnly)
            return;
        d->dirty = false;
        snapshot = d->values;
    }
    const QByteArray bytes = PropertyList::encode(snapshot);
    QString error;
    if (bytes.isEmpty() || !OwnFileWriter::writeFile(d->path, bytes, &error)) {
        qCWarning(lcDefaults) << "cannot write" << d->path << ":" << error;
        if (error.isEmpty())
            error = tr("The settings could not be encoded.");
        // Tried again with the next change or flush; said once for the run of failures.
        bool first = false;
        {
            std::lock_guard l(m_mutex);
            d->dirty = true;
            first = d->writeError.isEmpty();
            d->writeError = error;
        }
        if (first)
            Q_EMIT writeFailed(error);
        return;
    }
    std::lock_guard l(m_mutex);
    d->writeError.clear();
    ++d->writes;
}

QString Defaults::writeError() const
{
    std::lock_guard l(m_mutex);
    return d->writeError;
}

void Defaults::flush()
{
    {
        std::lock_guard l(m_mutex);
        if (d->dirty && !d->readOnly && !d->writeScheduled)
            changedLocked();
        if (!d->writer)
            return;
        ++d->flushRequests;
    }
    m_flushWake.notify_all();
    d->writer->drain();
    std::lock_guard l(m_mutex);
    --d->flushRequests;
}

int Defaults::writeCount() const { return d->writes.load(); }

void Defaults::setValue(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant stored = normalised(value);
    if (!stored.isValid()) {
        qCWarning(lcDefaults) << "refusing to store a value of kind" << value.typeName() << "under" << key;
        return;
    }
    {
        std::lock_guard l(m_mutex);
        const auto it = d->values.constFind(key);
        if (it != d->values.cend() && sameStored(*it, stored))
            return;
        d->values.insert(key, stored);
        changedLocked();
    }
    Q_EMIT valueChanged(key);
}

void Defaults::remove(const QString& key)
{
    {
        std::lock_guard l(m_mutex);
        if (!d->values.remove(key))
            return;
        changedLocked();
    }
    Q_EMIT valueChanged(key);
}

bool Defaults::loadFailed() const
{
    std::lock_guard l(m_mutex);
    return d->loadFailed;
}

QString Defaults::setAsidePath() const
{
    std::lock_guard l(m_mutex);
    return d->setAsidePath;
}

bool Defaults::isReadOnly() const
{
    std::lock_guard l(m_mutex);
    return d->readOnly;
}

QString Defaults::loadError() const
{
    std::lock_guard l(m_mutex);
    return d->loadError;
}

} // namespace qm

#include "moc_Defaults.cpp"
