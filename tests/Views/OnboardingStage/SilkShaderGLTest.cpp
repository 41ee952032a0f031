// The silk grade's shader against the processor's grade: one frame (a grey wedge, the silk's own
// folds and random colours) graded by the shader in an OpenGL context (Mesa's llvmpipe under Xvfb)
// and by SilkGrade::gradeImage must agree within 2 of 255 on every channel of every pixel, with the
// veil and without. Where no OpenGL 4.4 context comes up (no display, no driver) the test reports
// itself skipped, never passed.

#include "Core/OnboardingStage/SilkGrade.h"

#include <QFile>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;

namespace {

// The frame: a grey wedge across the top quarter, folds like the clip's in the middle, random colours
// at the bottom.
QImage silkShaderFrame()
{
    QImage frame(256, 96, QImage::Format_RGB32);
    QRandomGenerator random(85);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            QRgb p;
            if (y < 24) {
                p = qRgb(x, x, x);
            } else if (y < 64) {
                const double u = x / 90.0, v = y / 40.0;
                const double fold = std::sin(11.0 * u + 6.5 * v + 2.4 * std::sin(3.6 * v + 2.1 * u));
                const int g = int(std::lround(255 * std::pow(0.5 + 0.5 * fold, 1.8)));
                p = qRgb(g, g, g);
            } else {
                p = random.generate() | 0xFF000000u;
            }
            frame.setPixel(x, y, p);
        }
    return frame;
}

const char* const kSilkShaderVertex = R"(#version 440
layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;
layout(location = 0) out vec2 qt_TexCoord0;
void main() { qt_TexCoord0 = qt_MultiTexCoord0; gl_Position = qt_Vertex; }
)";

struct SilkShaderGL {
    QOpenGLContext context;
    QOffscreenSurface surface;
    QString why;   // empty when the context is up

    bool up()
    {
        QSurfaceFormat format;
        format.setVersion(4, 4);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        if (!context.create()) {
            why = QStringLiteral("no OpenGL context can be made here");
            return false;
        }
        if (context.format().version() < qMakePair(4, 4)) {
            why = QStringLiteral("the OpenGL context is older than 4.4");
            return false;
        }
        surface.setFormat(context.format());
        surface.create();
        if (!context.makeCurrent(&surface)) {
            why = QStringLiteral("the OpenGL context cannot be made current");
            return false;
        }
        return true;
    }
};

// The frame graded by the shader source the program bakes, with `stops` (ground first, sRGB) and the
// veil's two alphas.
QImage silkShaderGrade(QOpenGLContext& context, const QImage& frame, const QList<SilkRgb>& stops, float veilTop,
                       float veilBottom, QString& error)
{
    QFile source(QStringLiteral(QM_STAGE_SHADERS "/silkgrade.frag"));
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return {};
    }
    QOpenGLShaderProgram program;
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, kSilkShaderVertex)
        || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, source.readAll()) || !program.link()) {
        error = program.log();
        return {};
    }
    QOpenGLExtraFunctions* gl = context.extraFunctions();
    // The uniform block, std140: qt_Matrix, qt_Opacity, stopCount, veilTop, veilBottom, veilColour,
    // s0...s8.
    std::array<float, 60> block{};
    for (int i = 0; i < 4; ++i)
        block[i * 5] = 1;
    block[16] = 1;
    block[17] = float(stops.size());
    block[18] = veilTop;
    block[19] = veilBottom;
    for (int c = 0; c < 3; ++c)
        block[20 + c] = SilkGrade::toLinear(SilkGrade::veilColour[c]);
    for (int i = 0; i < 9; ++i) {
        const SilkRgb& s = stops[std::min<qsizetype>(i, stops.size() - 1)];
        for (int c = 0; c < 3; ++c)
            block[24 + i * 4 + c] = s[c];
        block[24 + i * 4 + 3] = 1;
    }
    GLuint ubo = 0;
    gl->glGenBuffers(1, &ubo);
    gl->glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    gl->glBufferData(GL_UNIFORM_BUFFER, sizeof block, block.data(), GL_STATIC_DRAW);
    gl->glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);

    QOpenGLTexture texture(frame.convertToFormat(QImage::Format_RGBA8888), QOpenGLTexture::DontGenerateMipMaps);
    texture.setMinMagFilters(QOpenGLTexture::Nearest, QOpenGLTexture::Nearest);
    texture.setWrapMode(QOpenGLTexture::ClampToEdge);
    // The target first: making it binds its own texture to the active unit.
    QOpenGLFramebufferObject target(frame.size());
    target.bind();
    texture.bind(1);
    gl->glViewport(0, 0, frame.width(), frame.height());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_FRAMEBUFFER_SRGB);
    // One strip: the top of the picture at texture row 0.
    const float quad[] = {-1, 1, 0, 0, 1, 1, 1, 0, -1, -1, 0, 1, 1, -1, 1, 1};
    GLuint vao = 0, vbo = 0;
    gl->glGenVertexArrays(1, &vao);
    gl->glBindVertexArray(vao);
    gl->glGenBuffers(1, &vbo);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl->glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    gl->glEnableVertexAttribArray(0);
    gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    gl->glEnableVertexAttribArray(1);
    gl->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    program.bind();
    program.setUniformValue("source", 1);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl->glFinish();
    QImage out = target.toImage().convertToFormat(QImage::Format_RGB32);
    target.release();
    gl->glDeleteBuffers(1, &vbo);
    gl->glDeleteVertexArrays(1, &vao);
    gl->glDeleteBuffers(1, &ubo);
    return out;
}

TEST(SilkShaderGL, MatchesTheProcessorsGradeWithinTwoLevels)
{
    SilkShaderGL gl;
    if (!gl.up())
        GTEST_SKIP() << gl.why.toStdString();
    std::printf("OpenGL renderer: %s\n", reinterpret_cast<const char*>(gl.context.functions()->glGetString(GL_RENDERER)));

    const QImage frame = silkShaderFrame();
    struct Case {
        const char* name;
        QList<quint32> ramp;
        std::optional<SilkGrade::Finish> finish;
    };
    const Case cases[] = {
        {"violet with the veil", {0x4F4099, 0x634CBB, 0x7055CF, 0x9065E9, 0xB477EC, 0xD887EB, 0xEC9BF1}, SilkGrade::Finish{0.5f, 0.3f, 0.72f}},
        {"lagoon, no veil", {0x0E3B40, 0x145058, 0x1F676C, 0x2A7E84, 0x35888E, 0x5BA9AE, 0x8CCBD0}, std::nullopt},
        {"one stop", {0xFF8000}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SilkRamp ramp = SilkRamp::fromHexes(c.ramp);
        QList<SilkRgb> stops{SilkGrade::ground};
        stops.append(ramp.stops);
        const float top = c.finish ? SilkGrade::veilAlpha(c.finish->veilTop, c.finish->opacity) : 0.f;
        const float bottom = c.finish ? SilkGrade::veilAlpha(c.finish->veilBottom, c.finish->opacity) : 0.f;
        QString error;
        const QImage shaded = silkShaderGrade(gl.context, frame, stops, top, bottom, error);
        ASSERT_FALSE(shaded.isNull()) << error.toStdString();
        const QImage processed = SilkGrade::gradeImage(frame, ramp, c.finish, 1000);
        ASSERT_EQ(shaded.size(), processed.size());
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb a = shaded.pixel(x, y), b = processed.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    worstX = x;
                    worstY = y;
                }
            }
        EXPECT_LE(worst, 2) << "at " << worstX << "," << worstY << ": shader " << std::hex << shaded.pixel(worstX, worstY)
                            << ", processor " << processed.pixel(worstX, worstY);
        // Not a picture that matches by being empty: the bright end of the wedge is the last stop.
        EXPECT_GT(qGray(shaded.pixel(255, 2)), 40);
    }
}

} // namespace
