// How the windows are drawn, chosen at start-up: the pure choice over the user's requests and the
// OpenGL renderer's name (a table), and the program's own start (main's call, then the window main
// builds) drawing its window with the software renderer when the user default asks for it.
#include "App/SceneRendering.h"
#include "Platform/Defaults.h"
#include "ProgramWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>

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

} // namespace
