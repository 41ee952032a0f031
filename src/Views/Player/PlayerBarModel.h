#pragma once

// What the transport bar and the video overlay show of the player, and what their controls ask of
// it: the current item's title and format chips, the clock's texts, the progress, the symbols of
// play, repeat and volume, and the drag of the position (the bar holds the dragged value while the
// player keeps playing, and seeks once when the drag ends). It reads the engine it is given (the
// program's own unless a gallery or test sets another with setDefaultEngine) and changes nothing
// but the engine. Main thread only.

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace qm {

class PlayerEngine;
class PlaybackClock;

class PlayerBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* engine READ engineObject CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY itemChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString name READ name NOTIFY itemChanged)
    Q_PROPERTY(QString bpmChip READ bpmChip NOTIFY itemChanged)
    Q_PROPERTY(QString sampleRateChip READ sampleRateChip NOTIFY itemChanged)
    Q_PROPERTY(QString resolutionChip READ resolutionChip NOTIFY itemChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemChanged)
    Q_PROPERTY(QStringList videoFacts READ videoFacts NOTIFY itemChanged)
    Q_PROPERTY(QString path READ path NOTIFY itemChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY itemChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY itemChanged)
    Q_PROPERTY(int kindValue READ kindValue NOTIFY itemChanged)
    Q_PROPERTY(double displayTime READ displayTime NOTIFY timeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY timeChanged)
    Q_PROPERTY(double scrubTotal READ scrubTotal NOTIFY timeChanged)
    Q_PROPERTY(double progress READ progress NOTIFY timeChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY timeChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY timeChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString repeatSymbol READ repeatSymbol NOTIFY stateChanged)
    Q_PROPERTY(bool repeatOn READ repeatOn NOTIFY stateChanged)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY stateChanged)
    Q_PROPERTY(bool showVideo READ showVideo NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(double volumeShown READ volumeShown NOTIFY stateChanged)
    Q_PROPERTY(QString volumeSymbol READ volumeSymbol NOTIFY stateChanged)
    Q_PROPERTY(QVariantList levels READ levels NOTIFY levelsChanged)

public:
    explicit PlayerBarModel(QObject* parent = nullptr);
    explicit PlayerBarModel(PlayerEngine* engine, QObject* parent = nullptr);

    // The engine new models read (the bar's and the Details section's); unset: PlayerEngine::shared().
    static void setDefaultEngine(PlayerEngine* engine);
    static PlayerEngine& defaultEngine();

    QObject* engineObject() const;
    bool active() const;
    bool isVideo() const;
    QString title() const;
    QString name() const;
    QString path() const;
    QDateTime modified() const;
    qint64 fileSize() const;
    int kindValue() const;
    QString bpmChip() const;        // "128 BPM", empty without a tempo
    QString sampleRateChip() const; // "44.1 kHz"
    QString resolutionChip() const; // "1920 × 1080"
    QString subtitle() const;
    QStringList videoFacts() const; // resolution, "30 fps", codec, "2.3 Mbit/s", as present
    double displayTime() const;
    double duration() const;
    double scrubTotal() const;      // the duration, at least 0.001
    double progress() const;        // 0...1
    QString elapsedText() const;
    QString totalText() const;
    bool scrubbing() const;
    bool playing() const;
    QString playSymbol() const;
    QString repeatSymbol() const;
    bool repeatOn() const;
    bool shuffle() const;
    bool showVideo() const;
    bool muted() const;
    double volumeShown() const;     // 0 while muted
    QString volumeSymbol() const;
    QVariantList levels() const;   // the live level meter's six bands

    static QString volumeSymbolFor(bool muted, double volume);
    // The left edge of level bar `index` (of six, 2 wide) across a drawing `width` wide.
    static double pulseBarX(int index, double width);
    static QString frameRateText(double fps);      // "30 fps"
    static QString bitRateText(double bitsPerSecond); // "2.3 Mbit/s"

    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void cycleRepeat();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleShuffle();
    Q_INVOKABLE void toggleVideo();
    Q_INVOKABLE void minimiseVideo();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void setVolumeFromBar(double volume);   // also unmutes
    Q_INVOKABLE void skip(double seconds);              // from the clock's position, unclamped here
    // The drag of the position: begin, the dragged value (shown at once), end (one seek).
    Q_INVOKABLE void beginScrub();
    Q_INVOKABLE void scrubTo(double seconds);
    Q_INVOKABLE void endScrub();

Q_SIGNALS:
    void itemChanged();
    void timeChanged();
    void stateChanged();
    void levelsChanged();

private:
    void attach();

    QPointer<PlayerEngine> m_engine;
    double m_scrub = 0;
};

} // namespace qm
