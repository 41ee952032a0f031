// Media facts of a folder of 2,000 generated audio files (one-second WAVs) through the program's
// prober with its three probe threads: probes per second of a first pass and of a second pass
// answered from the cache; then the tempo estimate of ten one-minute click tracks at 44.1 kHz (time
// per file, median and worst); peak memory. With ffprobe installed, its time over the same 2,000
// files (one process per file, as a shell loop would) is printed beside ours.
#include "Core/Media/BPMAnalyzer.h"
#include "Core/Media/MediaProbe.h"
#include "support/BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace qm;

namespace {

// 16-bit PCM WAV, mono, of `samples`.
bool writeProbeWave(const QString& path, int rate, const std::vector<float>& samples)
{
    QByteArray b;
    const auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff)); };
    const auto u16 = [&](quint16 v) { b.append(char(v & 0xff)); b.append(char(v >> 8)); };
    const quint32 data = quint32(samples.size() * 2);
    b.append("RIFF");
    u32(36 + data);
    b.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    b.append("data");
    u32(data);
    for (float s : samples)
        u16(quint16(qint16(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

std::vector<float> probeClicks(double bpm, int rate, double seconds)
{
    std::vector<float> out(size_t(seconds * rate), 0.0f);
    const double period = 60.0 / bpm * rate;
    for (double beat = 0; beat < double(out.size()); beat += period)
        for (int i = 0; i < rate / 50 && size_t(beat) + size_t(i) < out.size(); ++i)
            out[size_t(beat) + size_t(i)] = float(0.8 * std::exp(-i / (rate / 250.0)) * std::sin(2 * M_PI * 1000.0 * i / rate));
    return out;
}

// Asks the prober for every file and spins the event loop until all are answered; seconds taken.
double probeAll(MediaProbe& probe, const QStringList& files, int* answered)
{
    QElapsedTimer t;
    t.start();
    int done = 0;
    for (const QString& f : files)
        probe.info(f, FileKind::audio, false, [&](std::optional<MediaInfo> info) {
            ++done;
            if (info)
                ++*answered;
        });
    while (done < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const int count = 2000;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.path() + QStringLiteral("/song-%1.wav").arg(i);
        if (!writeProbeWave(path, 16000, probeClicks(100 + i % 60, 16000, 1.0)))
            return 1;
        files << path;
    }
    std::printf("load: %s\n", qPrintable(qmbench::loadAverage()));

    MediaProbe probe;
    int answered = 0;
    const double first = probeAll(probe, files, &answered);
    qmbench::report(QStringLiteral("probe, first pass"), count / first, QStringLiteral("files/s"));
    qmbench::report(QStringLiteral("probe, files with facts"), answered, QStringLiteral("files"));
    answered = 0;
    const double second = probeAll(probe, files, &answered);
    qmbench::report(QStringLiteral("probe, second pass (cache)"), count / second, QStringLiteral("files/s"));

    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (!ffprobe.isEmpty()) {
        QElapsedTimer t;
        t.start();
        for (const QString& f : files) {
            QProcess p;
            p.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-show_format"), f});
            p.waitForFinished(10000);
        }
        const double peer = t.nsecsElapsed() / 1e9;
        qmbench::report(QStringLiteral("ffprobe, one process per file"), count / peer, QStringLiteral("files/s"));
        qmbench::report(QStringLiteral("ratio ours/ffprobe (first pass)"), peer / first, QStringLiteral("x"));
    } else {
        std::printf("ffprobe: not installed, no peer figure\n");
    }

    std::vector<double> perFile;
    for (int i = 0; i < 10; ++i) {
        const QString path = dir.path() + QStringLiteral("/minute-%1.wav").arg(i);
        if (!writeProbeWave(path, 44100, probeClicks(90 + 9 * i, 44100, 60.0)))
            return 1;
        QElapsedTimer t;
        t.start();
        const std::optional<BPMAnalyzer::Result> r = BPMAnalyzer::analyze(path);
        perFile.push_back(t.nsecsElapsed() / 1e6);
        std::printf("  tempo %d: wanted %.1f, found %s\n", i, 90.0 + 9 * i,
                    r ? qPrintable(QString::number(r->bpm, 'f', 1)) : "none");
    }
    qmbench::report(QStringLiteral("tempo per one-minute file, median"), qmbench::median(perFile), QStringLiteral("ms"));
    qmbench::report(QStringLiteral("tempo per one-minute file, worst"), *std::max_element(perFile.begin(), perFile.end()),
                    QStringLiteral("ms"));
    qmbench::report(QStringLiteral("peak RSS"), qmbench::peakRssBytes() / 1048576.0, QStringLiteral("MiB"));
    return 0;
}
