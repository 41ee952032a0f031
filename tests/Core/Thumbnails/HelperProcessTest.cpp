#include "MediaFixtures.h"
#include "ThumbnailFixtures.h"

#include "support/TestSupport.h"

#include "Core/Thumbnails/ProcessThumbnailRenderer.h"
#include "Core/Thumbnails/ThumbnailCache.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace qm;
using namespace qmtest;

namespace {

struct Result {
    bool done = false;
    QImage image;
};

std::shared_ptr<Result> renderWith(ProcessThumbnailRenderer& renderer, const QString& path, int pixels)
{
    auto result = std::make_shared<Result>();
    renderer.render(path, pixels, makeCancelToken(), [result](QImage image) {
        result->done = true;
        result->image = std::move(image);
    });
    return result;
}

QString script(const QString& body)
{
    const QString path = makeTempDir() + "/helper.sh";
    writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The fields /proc gives for `pid` after the command's closing parenthesis (the state first, the
// niceness 17th); none once the process is gone.
QList<QByteArray> helperStatFields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 ? line.mid(close + 2).split(' ') : QList<QByteArray>();
}

} // namespace

TEST(ThumbnailHelper, RendersInItsOwnProcess)
{
    const QString dir = makeTempDir();
    const QString jpeg = dir + "/turned.jpg", png = dir + "/clear.png", text = dir + "/a.txt";
    ASSERT_TRUE(writeJpeg(jpeg, 400, 200, Qt::red, Qt::blue, true));
    ASSERT_TRUE(solidImage(100, 50, QColor(0, 0, 255, 100), QImage::Format_ARGB32).save(png));
    ASSERT_TRUE(writeFile(text, "words"));

    // A name that is not UTF-8 reaches the helper as its own bytes.
    const QString oddJpeg = NativePath::decode(NativePath::encode(dir) + "/turned-\xff.jpg");
    ASSERT_EQ(::link(NativePath::encode(jpeg).constData(), NativePath::encode(oddJpeg).constData()), 0);

    ProcessThumbnailRenderer renderer(QStringLiteral(QM_THUMBNAILER), 2);
    std::vector<std::shared_ptr<Result>> results;
    for (const QString& p : {jpeg, png, text, jpeg, oddJpeg})
        results.push_back(renderWith(renderer, p, 128));
    ASSERT_TRUE(waitUntil([&] { return std::all_of(results.begin(), results.end(), [](const auto& r) { return r->done; }); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(results[0]->image.size(), QSize(64, 128));
    EXPECT_FALSE(results[0]->image.hasAlphaChannel()); // stays a JPEG on disk
    EXPECT_GT(results[0]->image.pixelColor(32, 10).red(), 200);
    EXPECT_TRUE(results[1]->image.hasAlphaChannel());
    EXPECT_EQ(results[1]->image.size(), QSize(100, 50));
    EXPECT_TRUE(results[2]->image.isNull());
    EXPECT_EQ(results[3]->image.size(), QSize(64, 128));
    EXPECT_EQ(results[4]->image.size(), QSize(64, 128));
    EXPECT_LE(renderer.helpersStarted(), 2); // helpers are reused
}

TEST(ThumbnailHelper, ACrashingOrHangingHelperGivesNothingAndIsReplaced)
{
    struct Case {
        const char* name;
        QString body;
    } cases[] = {
        {"crashes", "kill -SEGV $$"},
        {"hangs", "exec sleep 30"},
        {"answers nonsense", "head -c 8 >/dev/null; printf 'ZZZZZZZZZZZZZZZZZZZZ'; exec sleep 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessThumbnailRenderer renderer(script(c.body), 1, 0.5);
        auto first = renderWith(renderer, "/nowhere/a.jpg", 64);
        auto second = renderWith(renderer, "/nowhere/b.jpg", 64);
        ASSERT_TRUE(waitUntil([&] { return first->done && second->done; }, std::chrono::seconds(10)));
        EXPECT_TRUE(first->image.isNull());
        EXPECT_TRUE(second->image.isNull());
        EXPECT_EQ(renderer.helpersStarted(), 2); // each request got a fresh helper
    }
}

TEST(ThumbnailHelper, ACancelledRequestStopsItsHelper)
{
    ProcessThumbnailRenderer renderer(script("exec sleep 30"), 1, 60.0);
    auto result = std::make_shared<Result>();
    const CancelToken cancel = makeCancelToken();
    renderer.render("/nowhere/a.jpg", 64, cancel, [result](QImage image) {
        result->done = true;
        result->image = std::move(image);
    });
    // The helper is up and holds the request (it never answers) before the caller gives up.
    ASSERT_TRUE(waitUntil([&] {
        const auto helpers = renderer.findChildren<QProcess*>();
        return helpers.size() == 1 && helpers.first()->state() == QProcess::Running;
    }));
    EXPECT_FALSE(result->done);
    cancel->cancel();
    ASSERT_TRUE(waitUntil([&] { return result->done; }, std::chrono::seconds(20)));
    EXPECT_EQ(renderer.helperCount(), 0);
}

TEST(ThumbnailHelper, AMissingHelperRendersInProcess)
{
    const QString png = makeTempDir() + "/p.png";
    ASSERT_TRUE(solidImage(300, 100, Qt::green).save(png));
    ProcessThumbnailRenderer renderer(makeTempDir() + "/no-such-helper", 2);
    auto result = renderWith(renderer, png, 64);
    ASSERT_TRUE(waitUntil([&] { return result->done; }));
    EXPECT_EQ(result->image.size(), QSize(64, 21));
}

// Helpers hold tens of megabytes each: one left without work ends after the idle time, and the next
// request starts a fresh one and still gets its picture.
TEST(ThumbnailHelper, AnIdleHelperEndsAndTheNextRequestStartsAnother)
{
    const QString png = makeTempDir() + "/p.png";
    ASSERT_TRUE(solidImage(300, 100, Qt::green).save(png));
    ProcessThumbnailRenderer renderer(QStringLiteral(QM_THUMBNAILER), 2, ProcessThumbnailRenderer::kBudget, 0.2);
    const auto alive = [](qint64 pid) { return QFileInfo::exists(QString("/proc/%1").arg(pid)) && ::kill(pid_t(pid), 0) == 0; };
    const auto zombieOrGone = [](qint64 pid) {
        const QList<QByteArray> fields = helperStatFields(pid);
        return fields.isEmpty() || fields.front() == "Z";
    };

    auto first = renderWith(renderer, png, 64);
    ASSERT_TRUE(waitUntil([&] { return first->done; }, std::chrono::seconds(20)));
    EXPECT_EQ(first->image.size(), QSize(64, 21));
    ASSERT_EQ(renderer.helperProcessIds().size(), 1u);
    const qint64 pid = renderer.helperProcessIds().front();
    EXPECT_TRUE(alive(pid));

    ASSERT_TRUE(waitUntil([&] { return renderer.helperCount() == 0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(waitUntil([&] { return zombieOrGone(pid); }, std::chrono::seconds(10)));

    auto second = renderWith(renderer, png, 64);
    ASSERT_TRUE(waitUntil([&] { return second->done; }, std::chrono::seconds(20)));
    EXPECT_EQ(second->image.size(), QSize(64, 21));
    EXPECT_EQ(renderer.helpersStarted(), 2);

    // With the default idle time a helper stays for the next request.
    ProcessThumbnailRenderer patient(QStringLiteral(QM_THUMBNAILER), 2);
    auto third = renderWith(patient, png, 64);
    ASSERT_TRUE(waitUntil([&] { return third->done; }, std::chrono::seconds(20)));
    EXPECT_EQ(patient.helperCount(), 1);
}

// A folder of empty or text files has nothing to draw: asking the cache for their thumbnails starts
// no helper process (each holds tens of megabytes), while a picture in the same folder still starts one.
TEST(ThumbnailHelper, NoHelperStartsForAFileNothingDraws)
{
    const QString dir = makeTempDir();
    struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {{"empty.txt", ""}, {"notes.txt", "words"}, {"empty.png", ""}, {"main.cpp", "int main() {}"},
                 {"letter.docx", "PK not really"}};
    auto renderer = std::make_shared<ProcessThumbnailRenderer>(QStringLiteral(QM_THUMBNAILER), 4);
    CacheRig rig;
    ThumbnailEnvironment env = rig.environment();
    env.renderer = renderer;
    ThumbnailCache cache(env);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(writeFile(path, c.content));
        EXPECT_FALSE(previewNow(cache, path, ThumbnailCache::Key::make(ThumbnailCache::contentKey(path), 64), 64));
        EXPECT_EQ(renderer->helpersStarted(), 0);
    }
    const QString png = dir + "/p.png";
    ASSERT_TRUE(solidImage(300, 100, Qt::green).save(png));
    const auto picture = previewNow(cache, png, ThumbnailCache::Key::make(ThumbnailCache::contentKey(png), 64), 64);
    ASSERT_TRUE(picture);
    EXPECT_EQ(renderer->helpersStarted(), 1);
}

namespace {

// The niceness /proc gives for `pid`, or -100 once it cannot be read.
int nicenessOf(qint64 pid)
{
    const QList<QByteArray> fields = helperStatFields(pid);
    return fields.size() > 16 ? fields[16].toInt() : -100;
}

} // namespace

// The helper stands ten steps below the program that starts it, not at a fixed 10: started by a
// program under `nice -n 5` it goes to 15, so a niced program's thumbnails still stand below its
// window. The program here is a shell at the row's niceness that starts the helper on its own input
// (a shell gives a background command /dev/null unless it names another input), which stays open.
TEST(ThumbnailHelper, StandsTenStepsBelowTheProgramThatStartsIt)
{
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    ASSERT_EQ(errno, 0);
    for (const int steps : {0, 5}) {
        const int program = std::min(own + steps, 19);
        const int expected = std::min(program + 10, 19);
        SCOPED_TRACE(testing::Message() << "program at " << program);
        QProcess shell;
        shell.start(QStringLiteral("nice"),
                    {QStringLiteral("-n"), QString::number(steps), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("exec 3<&0; \"$0\" <&3 3<&- >/dev/null & echo $!; wait"), QStringLiteral(QM_THUMBNAILER)});
        ASSERT_TRUE(shell.waitForStarted(20000));
        ASSERT_TRUE(waitUntil([&] { return shell.canReadLine(); }));
        const qint64 helper = shell.readLine().trimmed().toLongLong();
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(waitUntil([&] { return nicenessOf(helper) == expected; }))
            << "the helper stands at " << nicenessOf(helper);
        shell.kill(); // the helper follows its parent
        shell.waitForFinished(20000);
    }
}
