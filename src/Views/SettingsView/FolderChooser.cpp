/*
 * Turns a request for folders into a ticketed signal, asking the desktop portal over D-Bus first
 * and an optional fallback second. A question enters through ask(), which numbers it and queues
 * the installed asker. The askers built by portalThen() and portalThenOne() go through
 * askPortal(), where a self-deleting PortalRequest waits for the Response signal or switches to
 * the fallback. The result returns through the `done` callback, which frees the single question
 * slot and emits `answered`. OneFolderChoice listens to that signal and picks out its own ticket.
 */
#include "FolderChooser.h"

#include "Views/Shell/NotificationChoices.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace qm {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// One portal request: waits for its Response signal, then reports and goes.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    PortalRequest(QDBusConnection bus, QString handle, FolderChooser::Done done, std::function<void()> unavailable)
        : m_bus(std::move(bus)), m_handle(std::move(handle)), m_done(std::move(done)), m_unavailable(std::move(unavailable))
    {
    }

    // False when the subscription fails; askPortal() then goes to the fallback, since no Response
    // could reach this object.
    bool listen()
    {
        return m_bus.connect(kPortalService, m_handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    // Takes the fallback route in place of m_done. Deletion is deferred because this can run
    // inside the finished handler of a watcher that is a child of this object.
    void failed()
    {
        stop();
        m_unavailable();
        deleteLater();
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap& results)
    {
        // Unsubscribing first keeps a repeated Response from running m_done a second time.
        stop();
        QStringList folders;
        // In the portal protocol 0 means success; other codes mean cancelled or ended. Those leave
        // the list empty and still go to m_done, so cancelling doesn't bring up the fallback as a
        // second dialog.
        if (code == 0) {
            QStringList uris;
            const QVariant value = results.value(QStringLiteral("uris"));
            // The array may arrive still packed as a D-Bus argument or already as a string list,
            // so both forms are read. A missing "uris" yields an empty list.
            if (value.canConvert<QDBusArgument>())
                value.value<QDBusArgument>() >> uris;
            else
                uris = value.toStringList();
            for (const QString& uri : uris) {
                const QUrl url(uri);
                if (url.isLocalFile())
                    folders.append(url.toLocalFile());
            }
        }
        m_done(folders);
        deleteLater();
    }

private:
    void stop()
    {
        m_bus.disconnect(kPortalService, m_handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
    }

    QDBusConnection m_bus;
    QString m_handle;
    FolderChooser::Done m_done;
    std::function<void()> m_unavailable;
};

void askPortal(QDBusConnection bus, const QString& title, const std::optional<QString>& startIn, FolderChooser::Done done,
               std::function<void()> unavailable)
{
    if (!bus.isConnected()) {
        unavailable();
        return;
    }
    // Counts across all requests of the process, so each gets its own token and two requests never
    // share an object path.
    static int serial = 0;
    const QString token = QStringLiteral("quillmoor_folders_%1").arg(++serial);
    // The request's object path is known ahead, so its answer is listened for before the call.
    QString sender = bus.baseService().mid(1);
    // The path is built from the connection's unique name: ":1.42" loses its colon and becomes
    // "1_42", giving ".../request/1_42/" followed by the token.
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString handle = kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    // Has no parent; it lives until response() or failed() schedules its deletion.
    auto* request = new PortalRequest(bus, handle, std::move(done), std::move(unavailable));
    if (!request->listen()) {
        request->failed();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                       QStringLiteral("OpenFile"));
    // `handle_token` makes the portal use the path already listened on. `startIn` also selects the
    // mode: without a value several folders may be picked, with one only a single folder, and an
    // empty text keeps single mode but sends no starting folder.
    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("directory"), true},
                        {QStringLiteral("multiple"), !startIn.has_value()},
                        {QStringLiteral("modal"), true}};
    // The portal takes the starting folder as the path's bytes with a closing NUL.
    if (startIn && !startIn->isEmpty())
        options.insert(QStringLiteral("current_folder"), QFile::encodeName(*startIn) + '\0');
    call << QString() << title << options;
    // The method's reply only tells whether the request was accepted; the folders come with the
    // Response signal. As a child of the request, the watcher goes when the request does.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (w->isError())
            request->failed();   // no portal (or no file chooser in it): the fallback asks
    });
}

} // namespace

// Until an asker is installed, both go to the portal with no fallback, so a missing portal answers
// with an empty list.
FolderChooser::FolderChooser(QObject* parent) : QObject(parent), m_ask(portalThen({})), m_askOne(portalThenOne({})) {}

FolderChooser& FolderChooser::shared()
{
    static FolderChooser* instance = new FolderChooser;
    return *instance;
}

FolderChooser* FolderChooser::create(QQmlEngine*, QJSEngine*)
{
    FolderChooser* chooser = &shared();
    // The engine must not delete the instance, which C++ callers reach through shared() as well.
    QQmlEngine::setObjectOwnership(chooser, QQmlEngine::CppOwnership);
    return chooser;
}

FolderChooser::Ask FolderChooser::portalThen(Ask fallback)
{
    // The session bus is looked up at each question, not when the asker is built.
    return [fallback = std::move(fallback)](const QString& title, Done done) {
        portalThen(fallback, QDBusConnection::sessionBus())(title, std::move(done));
    };
}

FolderChooser::Ask FolderChooser::portalThen(Ask fallback, const QDBusConnection& bus)
{
    return [fallback = std::move(fallback), bus](const QString& title, Done done) {
        // Both the answer and the fallback callback need `done`, so they share one copy; a request
        // calls one or the other.
        auto shared = std::make_shared<Done>(std::move(done));
        askPortal(bus, title, std::nullopt, [shared](const QStringList& folders) { (*shared)(folders); },
                  [fallback, title, shared] {
                      if (fallback)
                          fallback(title, *shared);
                      else
                          (*shared)({});
                  });
    };
}

void FolderChooser::setAsk(Ask ask) { m_ask = ask ? std::move(ask) : portalThen({}); }

FolderChooser::AskOne FolderChooser::portalThenOne(AskOne fallback)
{
    return [fallback = std::move(fallback)](const QString& title, const QString& startIn, Done done) {
        portalThenOne(fallback, QDBusConnection::sessionBus())(title, startIn, std::move(done));
    };
}

FolderChooser::AskOne FolderChooser::portalThenOne(AskOne fallback, const QDBusConnection& bus)
{
    return [fallback = std::move(fallback), bus](const QString& title, const QString& startIn, Done done) {
        auto shared = std::make_shared<Done>(std::move(done));
        // Cuts the answer to at most one folder, as the fallback's is below; an empty list stays
        // empty.
        askPortal(bus, title, startIn, [shared](const QStringList& folders) { (*shared)(folders.mid(0, 1)); },
                  [fallback, title, startIn, shared] {
                      if (fallback)
                          fallback(title, startIn, [shared](const QStringList& folders) { (*shared)(folders.mid(0, 1)); });
                      else
                          (*shared)({});
                  });
    };
}

void FolderChooser::setAskOne(AskOne ask) { m_askOne = ask ? std::move(ask) : portalThenOne({}); }

std::optional<QStringList> FolderChooser::grown(const QStringList& existing, const QStringList& chosen)
{
    const QStringList grownList = NotificationChoices::withAdded(existing, chosen);
    if (grownList == existing)
        return std::nullopt;
    return grownList;
}

int FolderChooser::choose(const QString& title)
{
    // m_ask is read when the queued question runs, so an asker installed in between is the one
    // used.
    return ask([this, title](Done done) { m_ask(title, std::move(done)); });
}

int FolderChooser::chooseOne(const QString& title, const QString& startIn)
{
    return ask([this, title, startIn](Done done) { m_askOne(title, startIn, std::move(done)); });
}

int FolderChooser::ask(std::function<void(Done)> asking)
{
    // Every call gets a new number, starting at 1, even one that is refused. With ticket 1 open, a
    // second call returns 2, which is answered with an empty list while ticket 1 stays open.
    const int ticket = ++m_ticket;
    if (m_asking) {
        QMetaObject::invokeMethod(this, [this, ticket] { Q_EMIT answered(ticket, {}); }, Qt::QueuedConnection);
        return ticket;
    }
    m_asking = true;
    Q_EMIT askingChanged();
    QPointer<FolderChooser> self(this);
    // The answer always comes after the call returned, so the caller holds its ticket by then.
    QMetaObject::invokeMethod(this, [self, asking = std::move(asking), ticket] {
        if (!self)
            return;
        asking([self, ticket](const QStringList& folders) {
            if (!self)
                return;
            // Cleared before the signals, so a slot on `answered` can ask the next question at
            // once.
            self->m_asking = false;
            Q_EMIT self->askingChanged();
            Q_EMIT self->answered(ticket, folders);
        });
    }, Qt::QueuedConnection);
    return ticket;
}

OneFolderChoice::OneFolderChoice(QObject* owner, std::function<void()> openChanged,
                                 std::function<void(const QString&)> chosen)
    : m_openChanged(std::move(openChanged))
{
    // Every OneFolderChoice hears every answer of the shared chooser. The connection ends with
    // `owner` but the lambda holds a plain `this`, so the object must last as long as its owner.
    QObject::connect(&FolderChooser::shared(), &FolderChooser::answered, owner,
                     [this, chosen = std::move(chosen)](int ticket, const QStringList& folders) {
                         if (ticket != m_ticket)
                             return;
                         // Reset before the callbacks, so open() already reads false when
                         // m_openChanged runs.
                         m_ticket = -1;
                         m_openChanged();
                         // Cancelled, or nothing came back: the stored folder stays.
                         if (!folders.isEmpty() && !folders.first().isEmpty())
                             chosen(folders.first());
                     });
}

void OneFolderChoice::ask(const QString& title, const QString& startIn)
{
    // A second click while open is ignored; a new ticket would overwrite the first, and the first
    // answer would no longer match.
    if (open())
        return;
    // Relies on the answer being queued: m_ticket is set before `answered` can arrive. If another
    // pane's question is open, this ticket comes back empty and the choice closes with nothing
    // stored.
    m_ticket = FolderChooser::shared().chooseOne(title, startIn);
    m_openChanged();
}

} // namespace qm

#include "FolderChooser.moc"

#include "moc_FolderChooser.cpp"
