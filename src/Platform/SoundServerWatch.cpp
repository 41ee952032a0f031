#include "Platform/SoundServerWatch.h"

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <atomic>

namespace qm {

namespace {

// Lives to the end of the process: its thread only waits on the server's socket.
class ServerConnection {
public:
    ServerConnection()
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        connect();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_start(m_loop);
    }

    std::atomic<int> lost{0};

private:
    // On the loop's thread (or under its lock). NOFAIL: with no server yet, waits for one to appear;
    // NOAUTOSPAWN: a watch never starts a sound server of its own.
    void connect()
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Quillmoor sound server watch");
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, &ServerConnection::changed, this);
        if (pa_context_connect(m_context, nullptr, pa_context_flags_t(PA_CONTEXT_NOFAIL | PA_CONTEXT_NOAUTOSPAWN), nullptr) < 0)
            drop();
    }

    void drop()
    {
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }

    // A second later, on the loop's thread: the next connection, out of the last one's callback.
    void connectLater()
    {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        timeval due;
        pa_timeval_add(pa_gettimeofday(&due), PA_USEC_PER_SEC);
        api->time_new(api, &due, [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
            api->time_free(event);
            static_cast<ServerConnection*>(self)->connect();
        }, this);
    }

    static void changed(pa_context* context, void* self)
    {
        auto* connection = static_cast<ServerConnection*>(self);
        if (context != connection->m_context)
            return;
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            connection->m_ready = true;
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (connection->m_ready)
                connection->lost.fetch_add(1);
            connection->m_ready = false;
            // A new connection waits for the next server; libpulse holds its own reference to the
            // old one while this callback runs.
            connection->drop();
            connection->connectLater();
            break;
        default:
            break;
        }
    }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
};

} // namespace

int SoundServerWatch::connectionsLost()
{
    static ServerConnection* connection = new ServerConnection;   // never ended, see above
    return connection->lost.load();
}

} // namespace qm
