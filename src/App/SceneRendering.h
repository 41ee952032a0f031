#pragma once

// How the windows' scene graph is drawn, chosen once at start-up before the first window exists.
// On a machine whose OpenGL is a software rasteriser (Mesa's llvmpipe, softpipe or SWR: a virtual
// machine, a remote desktop, Xvfb) every frame of the GL renderer is the whole window drawn on the
// processor, some 100 ms for a 1600x1000 dashboard; Qt Quick's software renderer draws only the
// parts that changed, so a resting window whose ticker steps costs a strip, not a window. With a
// real graphics card the default (hardware) renderer stays.
// Overrides, strongest first: Qt's own QT_QUICK_BACKEND or QSG_RHI_BACKEND (left to Qt), then
// QUILLMOOR_RENDERING, then the user default "QVR.rendering"; each "software", "hardware" or "auto".
// Finding the renderer's name opens a throw-away OpenGL context, done only when the choice is
// automatic, and in a process of its own (the probe `quillmoor-renderer`, beside the program or in
// libexec/quillmoor): a driver once loaded stays in the process, and llvmpipe's (LLVM and Mesa's
// rasteriser) held some 50 MiB resident for the whole run of a window that then draws in software.
// With a graphics card the window loads its driver again (a fraction of a second, once). Without
// the probe, or when it crashes or answers garbage, the context is opened here as before; a probe
// that hangs is stopped and the default kept. A machine without OpenGL answers an empty name and
// keeps the default, which Qt then handles as it always does. The probe is started early (`begin`,
// once the settings can be read) and its answer read just before the first window (`apply`), so that
// it runs on another core while the program builds its wiring. Main thread, after the
// QGuiApplication exists.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace qm {

class SceneRendering {
public:
    enum class Choice { Default, Software };

    // What the user asked for, each empty when not given.
    struct Requests {
        QString qtVariable;   // QT_QUICK_BACKEND, else QSG_RHI_BACKEND
        QString variable;     // QUILLMOOR_RENDERING
        QString setting;      // the user default "QVR.rendering"
        // Whether the machine has a graphics device at all (see hasGraphicsDevice); without one
        // OpenGL can only be drawn by the processor, and no context is opened to ask.
        bool graphicsDevice = true;
    };

    // The choice for `requests`; `renderer` is asked only for an automatic choice and answers
    // OpenGL's renderer name, empty without OpenGL.
    static Choice choose(const Requests& requests, const std::function<QString()>& renderer);

    // Whether `devices` (the system's /dev) holds a graphics device node: a DRM card or render node
    // (dri/card*, dri/renderD*) or NVIDIA's own (nvidia*). A virtual machine, a container or a
    // remote server without one has only a software rasteriser.
    static bool hasGraphicsDevice(const QString& devices);
    // Whether an OpenGL renderer name is one of Mesa's processor-drawn rasterisers.
    static bool isSoftwareRasteriser(const QString& renderer);

    // OpenGL's renderer name, through the probe when there is one (see above).
    static QString openGLRenderer();
    // OpenGL's renderer name through a throw-away context in this process; empty when no context
    // can be made.
    static QString openGLRendererHere();
    // The name the probe program `probe` prints ("renderer: <name>"); none when it does not start,
    // crashes or prints anything else, empty when it runs past `patienceMs` (it is then killed).
    static std::optional<QString> probeRenderer(const QString& probe, int patienceMs);

    // A probe program started at once, its answer read later. Not copyable; a probe still running
    // when this goes is killed.
    class Probe {
    public:
        explicit Probe(const QString& program);   // empty: no probe
        ~Probe();
        Probe(const Probe&) = delete;
        Probe& operator=(const Probe&) = delete;
        // As probeRenderer: waits at most `patienceMs` for the answer.
        std::optional<QString> answer(int patienceMs);

    private:
        std::unique_ptr<QProcess> m_process;
    };

    // The overrides read, and the probe started when the choice is automatic.
    struct Start {
        Requests requests;
        std::unique_ptr<Probe> probe;
    };
    static Start begin();
    // Chooses from `start` (waiting for its probe) and applies the choice to every window made from
    // now on. Answers the choice made.
    static Choice apply(Start& start);
    // begin() and apply() at once.
    static Choice applyAtStart();
};

} // namespace qm
