// How the windows are drawn, chosen at start-up: the pure choice over the user's requests and the
// OpenGL renderer's name (a table), and the program's own start (main's call, then the window main
// builds) drawing its window with the software renderer when the user default asks for it, and the
// renderer's name as a probe process tells it (the driver stays in the probe).
#include "App/SceneRendering.h"
#include "Platform/Defaults.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <sys/stat.h>

using namespace qm;
using namespace std::chrono_literals;

namespace {

using Choice = SceneRendering::Choice;

TEST(SceneRendering, ChoiceFollowsRequestsThenTheRenderer)
{
    struct Case {
        const char* name;
        SceneRendering::Requests requests;
        const char* renderer;
        Choice expected;
        bool rendererAsked;
    };
    const Case cases[] = {
        {"llvmpipe", {}, "llvmpipe (LLVM 15.0.6, 256 bits)", Choice::Software, true},
        {"softpipe", {}, "softpipe", Choice::Software, true},
        {"SWR", {}, "SWR (LLVM 6.0.0, 256 bits)", Choice::Software, true},
        {"a graphics card", {}, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", Choice::Default, true},
        {"a card named like the rasteriser's letters", {}, "Mesa Intel(R) SWRX Graphics", Choice::Default, true},
        {"no OpenGL", {}, "", Choice::Default, true},
        {"Qt's own variable wins over everything", {"opengl", "software", "software"}, "llvmpipe", Choice::Default, false},
        {"the variable asks for software on a card", {"", "Software", ""}, "AMD Radeon", Choice::Software, false},
        {"the variable asks for hardware on llvmpipe", {"", "hardware", "software"}, "llvmpipe", Choice::Default, false},
        {"the setting alone", {"", "", " software "}, "AMD Radeon", Choice::Software, false},
        {"auto in the variable passes over the setting", {"", "auto", "software"}, "AMD Radeon", Choice::Default, true},
        {"an unknown word is automatic", {"", "vulkan", ""}, "llvmpipe", Choice::Software, true},
        {"blank Qt variable is not a request", {"  ", "", ""}, "llvmpipe", Choice::Software, true},
        {"no graphics device: no context opened", {"", "", "", false}, "AMD Radeon", Choice::Software, false},
        {"no graphics device, hardware asked", {"", "hardware", "", false}, "", Choice::Default, false},
        {"no graphics device, Qt's variable", {"opengl", "", "", false}, "", Choice::Default, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        const Choice choice = SceneRendering::choose(c.requests, [&] {
            asked = true;
            return QString::fromUtf8(c.renderer);
        });
        EXPECT_EQ(choice, c.expected);
        EXPECT_EQ(asked, c.rendererAsked);
    }
}

class SceneRenderingProgram : public qmtest::ProgramWindow {
protected:
    void SetUp() override { folder = QFileInfo(qmtest::makeTempDir(QStringLiteral("rendering"))).canonicalFilePath(); }
};

TEST_F(SceneRenderingProgram, TheUserDefaultDrawsTheWindowInSoftware)
{
    // The harness picks the renderer through Qt's variable; here the program's own choice does.
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI_BACKEND");
    qunsetenv("QUILLMOOR_RENDERING");
    Defaults::shared().setValue(QStringLiteral("QVR.rendering"), QStringLiteral("software"));
    ASSERT_EQ(QQuickWindow::sceneGraphBackend(), QString());
    ASSERT_EQ(SceneRendering::applyAtStart(), Choice::Software);   // as main calls it
    // Offscreen, Qt would fall back to software by itself; the request is what tells the choice apart.
    EXPECT_EQ(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    ASSERT_NO_FATAL_FAILURE(start(true));
    ASSERT_NE(window->rendererInterface(), nullptr);
    EXPECT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    // And it draws: the window's picture is not one flat colour.
    ASSERT_TRUE(qmtest::waitUntil([&] {
        const QImage picture = window->grabWindow();
        if (picture.isNull())
            return false;
        const QRgb first = picture.pixel(0, 0);
        for (int y = 0; y < picture.height(); y += 7)
            for (int x = 0; x < picture.width(); x += 7)
                if (picture.pixel(x, y) != first)
                    return true;
        return false;
    }, 30s));
}

// A graphics device is a node the kernel made for one; other nodes and plain files named alike are not.
TEST(SceneRendering, AGraphicsDeviceIsACardRenderOrNvidiaNode)
{
    struct Case {
        const char* name;
        QStringList nodes;   // character devices cannot be made here: fifos stand in for them
        QStringList files;
        bool expected;
    };
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"a render node", {"dri/renderD128"}, {}, true},
        {"a card node", {"dri/card0"}, {}, true},
        {"NVIDIA's node", {"nvidiactl"}, {}, true},
        {"other nodes only", {"dri/by-path", "null", "fb0"}, {}, false},
        {"plain files named alike", {}, {"dri/renderD128", "nvidia0"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString devices = qmtest::makeTempDir(QStringLiteral("devices%1").arg(++n));
        QDir(devices).mkpath(QStringLiteral("dri"));
        for (const QString& node : c.nodes)
            ASSERT_EQ(::mkfifo(QFile::encodeName(devices + QLatin1Char('/') + node).constData(), 0600), 0);
        for (const QString& file : c.files)
            ASSERT_TRUE(qmtest::writeFile(devices + QLatin1Char('/') + file, "x"));
        EXPECT_EQ(SceneRendering::hasGraphicsDevice(devices), c.expected);
    }
}

// What a probe says, as the start reads it: only one well-formed line of a probe that ended well is
// a name; anything else leaves the context to this process, and a hung probe keeps the default.
TEST(SceneRendering, TheProbesAnswerIsANameOnlyWhenWellFormed)
{
    const QString folder = qmtest::makeTempDir(QStringLiteral("probes"));
    struct Case {
        const char* name;
        const char* script;   // empty: no probe there
        int patienceMs;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"llvmpipe", "printf 'renderer: llvmpipe (LLVM 15.0.6, 256 bits)\\n'", 20000,
         QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")},
        {"no OpenGL", "printf 'renderer: \\n'", 20000, QString()},
        {"a failing probe", "printf 'renderer: llvmpipe\\n'; exit 3", 20000, std::nullopt},
        {"a crashing probe", "kill -SEGV $$", 20000, std::nullopt},
        {"garbage", "printf 'Segmentation fault\\n'", 20000, std::nullopt},
        {"two lines", "printf 'renderer: a\\nrenderer: b\\n'", 20000, std::nullopt},
        {"no line end", "printf 'renderer: llvmpipe'", 20000, std::nullopt},
        {"a hung probe", "exec sleep 60", 300, QString()},
        {"no probe", "", 20000, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString probe = folder + QStringLiteral("/probe%1").arg(++n);
        if (*c.script) {
            ASSERT_TRUE(qmtest::writeFile(probe, QByteArray("#!/bin/sh\n") + c.script + "\n"));
            QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        EXPECT_EQ(SceneRendering::probeRenderer(probe, c.patienceMs), c.expected);
    }
    // The real probe answers in that form, whatever OpenGL this machine has.
    EXPECT_TRUE(SceneRendering::probeRenderer(QStringLiteral(QM_RENDERER_PROBE), 60000).has_value());
}

} // namespace
