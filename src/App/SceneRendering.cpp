/*
 * Picks Qt Quick's default or software renderer in two steps that share one Start. begin()
 * collects the overrides and the device check, then runs choose() once just to learn whether the
 * OpenGL name matters, and if so launches the helper process. apply() runs choose() again on the
 * same Requests, now with a callback that waits for the helper or, without a usable answer, opens
 * a context in this process. It has to run before the first QQuickWindow, because setGraphicsApi()
 * has no effect later.
 */
#include "App/SceneRendering.h"

#include "Platform/Defaults.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QProcess>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>

namespace qm {

namespace {

const QString kRendererProbeName = QStringLiteral("quillmoor-renderer");
constexpr int kRendererProbePatienceMs = 20000;   // llvmpipe on a busy machine: about a second
const QByteArray kRendererProbeLead = "renderer: ";

} // namespace

SceneRendering::Choice SceneRendering::choose(const Requests& requests, const std::function<QString()>& renderer)
{
    if (!requests.qtVariable.trimmed().isEmpty())
        return Choice::Default;   // Qt follows the user's own variable
    QString asked = requests.variable.trimmed().toLower();
    // Only a blank variable lets the setting in: with the variable at "auto" and the setting at
    // "software", asked stays "auto" and the automatic choice below runs.
    if (asked.isEmpty())
        asked = requests.setting.trimmed().toLower();
    if (asked == QLatin1String("software"))
        return Choice::Software;
    if (asked == QLatin1String("hardware"))
        return Choice::Default;
    // Tested after the explicit words, so "hardware" still wins on a machine without a device
    // node; other words, "auto" among them, count as automatic.
    if (!requests.graphicsDevice)
        return Choice::Software;
    return isSoftwareRasteriser(renderer()) ? Choice::Software : Choice::Default;
}

bool SceneRendering::hasGraphicsDevice(const QString& devices)
{
    const QDir dri(devices + QStringLiteral("/dri"));
    // Device nodes are neither files nor directories to QDir, so without the System filter the
    // list would stay empty.
    if (!dri.entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System).isEmpty())
        return true;
    return !QDir(devices).entryList({QStringLiteral("nvidia*")}, QDir::System).isEmpty();
}

bool SceneRendering::isSoftwareRasteriser(const QString& renderer)
{
    // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "SWR (LLVM 6.0, 256 bits)"; a name that
    // merely holds the letters inside a longer word ("SWRX") is not one.
    static const QRegularExpression rasteriser(QStringLiteral("\\b(llvmpipe|softpipe|SWR)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    return rasteriser.match(renderer).hasMatch();
}

QString SceneRendering::openGLRenderer()
{
    Probe probe(Paths::helperProgram(kRendererProbeName));
    if (const std::optional<QString> name = probe.answer(kRendererProbePatienceMs))
        return *name;
    return openGLRendererHere();
}

std::optional<QString> SceneRendering::probeRenderer(const QString& probe, int patienceMs)
{
    return Probe(probe).answer(patienceMs);
}

SceneRendering::Probe::Probe(const QString& program)
{
    if (program.isEmpty())
        return;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(program, {});
}

SceneRendering::Probe::~Probe()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

std::optional<QString> SceneRendering::Probe::answer(int patienceMs)
{
    if (!m_process)
        return std::nullopt;
    // Taking the process out leaves m_process null, so a second call answers none at once and the
    // destructor has nothing left to kill.
    const std::unique_ptr<QProcess> process = std::move(m_process);   // one answer
    if (!process->waitForStarted())   // a start fails at once, or is only slow on a busy machine
        return std::nullopt;
    if (!process->waitForFinished(patienceMs)) {
        process->kill();
        process->waitForFinished();
        // An empty name, not none: none would send openGLRenderer() and apply() on to
        // openGLRendererHere(), where the same driver could hang this process, while an empty name
        // matches no rasteriser and ends as Default.
        return QString();
    }
    const QByteArray out = process->readAllStandardOutput();
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0 || !out.startsWith(kRendererProbeLead)
        || out.count('\n') != 1 || !out.endsWith('\n'))
        return std::nullopt;
    // For "renderer: softpipe" and its newline, 19 bytes, mid(10) leaves 9 and chopped(1) drops
    // the newline, giving "softpipe".
    return QString::fromUtf8(out.mid(kRendererProbeLead.size()).chopped(1));
}

QString SceneRendering::openGLRendererHere()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromUtf8(name) : QString();
    context.doneCurrent();
    return renderer;
}

SceneRendering::Start SceneRendering::begin()
{
    Start start;
    Requests& requests = start.requests;
    requests.qtVariable = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (requests.qtVariable.trimmed().isEmpty())
        requests.qtVariable = qEnvironmentVariable("QSG_RHI_BACKEND");
    requests.variable = qEnvironmentVariable("QUILLMOOR_RENDERING");
    requests.setting = Defaults::shared().stringValue(QStringLiteral("QVR.rendering")).value_or(QString());
    requests.graphicsDevice = hasGraphicsDevice(QStringLiteral("/dev"));
    // Whether the renderer's name will be asked for: then the probe starts now.
    bool asked = false;
    // The empty name returned here is thrown away with the choice; only the flag counts.
    choose(requests, [&asked] {
        asked = true;
        return QString();
    });
    if (asked)
        start.probe = std::make_unique<Probe>(Paths::helperProgram(kRendererProbeName));
    return start;
}

SceneRendering::Choice SceneRendering::apply(Start& start)
{
    const Choice choice = choose(start.requests, [&start] {
        if (start.probe)
            if (const std::optional<QString> name = start.probe->answer(kRendererProbePatienceMs))
                return *name;
        return openGLRendererHere();
    });
    start.probe.reset();
    // Default sets nothing, which leaves Qt's own selection, and any variable the user gave it, in
    // force.
    if (choice == Choice::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

SceneRendering::Choice SceneRendering::applyAtStart()
{
    Start start = begin();
    return apply(start);
}

} // namespace qm
