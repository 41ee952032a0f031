#pragma once

// The silk clip played by the program itself: the clip (a resource) is decoded frame after frame by
// the media readers (ClipFrames) on a worker and shown at its own rate, looping, while `running`. With
// `grade` each frame is graded on that worker (SilkGrade::gradeImage, with the veil when `veil` is
// set): the face of windows drawn by Qt Quick's software renderer, where shaders draw nothing. There
// the frame is decoded and graded at the pixels the item covers (decodeSize), not `gradeWidth`: the
// renderer then copies it instead of scaling it up, which on the processor cost more than the grade. Without it the item shows the clip's grey levels at most `gradeWidth` wide, for
// a shader over it to grade. The picture fills the item, cropped to keep its aspect; before the first
// frame the item draws nothing, so the ground beneath shows. With `maxRate` the item shows at most that
// many frames a second, stepping over the clip's frames between them so that it keeps its pace: each
// frame shown costs a repaint of whatever the item covers, which the software renderer pays on the
// processor.
//
// Main thread; one job on the global pool at a time decodes (and grades) the frame after the one
// shown. The decoder belongs to the jobs as much as to the item: a job in flight when the item goes
// keeps it until it ends and its result is dropped (Mailbox), so the item can be made and dropped at
// any moment without waiting and without a thread reaching what is gone. A clip that cannot be read
// is reported once on standard error and leaves the item empty (`failed`); a frame that cannot be
// decoded is skipped.

#include "Core/OnboardingStage/SilkGrade.h"
#include "SilkTint.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qm {

class Mailbox;

class SilkFrameItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool grade READ grade WRITE setGrade NOTIFY finishChanged)
    Q_PROPERTY(SilkTint* tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(bool veil READ veil WRITE setVeil NOTIFY finishChanged)
    Q_PROPERTY(double videoOpacity READ videoOpacity WRITE setVideoOpacity NOTIFY finishChanged)
    Q_PROPERTY(double gradeWidth READ gradeWidth WRITE setGradeWidth NOTIFY finishChanged)
    Q_PROPERTY(double maxRate READ maxRate WRITE setMaxRate NOTIFY maxRateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY playingChanged)
    Q_PROPERTY(int gradedFrames READ gradedFrames NOTIFY graded)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY graded)
public:
    explicit SilkFrameItem(QQuickItem* parent = nullptr);
    ~SilkFrameItem() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    bool running() const { return m_running; }
    void setRunning(bool on);
    bool grade() const { return m_grade; }
    void setGrade(bool on);
    SilkTint* tint() const { return m_tint; }
    void setTint(SilkTint* tint);
    bool veil() const { return m_veil; }
    void setVeil(bool on);
    double videoOpacity() const { return m_opacity; }
    void setVideoOpacity(double opacity);
    double gradeWidth() const { return m_gradeWidth; }
    void setGradeWidth(double width);
    double maxRate() const { return m_maxRate; }
    void setMaxRate(double rate);
    // The clip's frames a frame shown stands for: 1, or more when `maxRate` is below the clip's rate.
    static int frameStep(double clipRate, double maxRate);
    // Running with the clip open: frames come at the clip's rate.
    bool playing() const { return m_running && m_clipOpen; }
    bool failed() const { return m_failed; }
    int gradedFrames() const { return m_graded; }
    QSize frameSize() const { return m_picture.size(); }
    QImage picture() const { return m_picture; }

    // The size a frame of a clip of `clip` pixels is decoded and graded at: with the item's `pixels`
    // (graded here, under the software renderer) the clip scaled to cover them, a whole even number of
    // pixels over, so the part shown is drawn as a copy (at most 2560 on its longer side); without
    // them (a shader grades it) at most `gradeWidth` wide.
    static QSize decodeSize(QSize clip, double gradeWidth, QSize pixels);

    // The part of a picture of `picture` pixels that fills an item of `area`: all of its height or
    // width, centred, with the item's aspect.
    static QRectF coverSource(QSizeF picture, QSizeF area);

    struct Clip;   // the decoder, shared with the job in flight
    struct Frame {
        QImage grey;      // the clip's frame
        QImage picture;   // what the item shows: the graded frame, or the grey one
        bool opened = false;
        double rate = 0;
        int look = 0;          // the look it was made with (see m_look)
        bool atOnce = false;
        QString problem;
    };

Q_SIGNALS:
    void sourceChanged();
    void runningChanged();
    void tintChanged();
    void finishChanged();
    void playingChanged();
    void graded();
    void maxRateChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void follow();
    void tick();
    int tickInterval() const;
    void request(const QImage& again, bool atOnce);
    void arrived(Frame frame);
    void show(Frame frame);
    std::optional<SilkGrade::Finish> finish() const;

    QUrl m_source;
    bool m_running = false;
    bool m_grade = true;
    QPointer<SilkTint> m_tint;
    bool m_veil = false;
    double m_opacity = 1;
    double m_gradeWidth = 720;
    double m_maxRate = 0;
    double m_clipRate = 0;

    std::shared_ptr<Clip> m_clip;
    bool m_clipOpen = false;
    bool m_failed = false;
    bool m_busy = false;       // a job is in flight
    int m_look = 0;            // counts changes of the colours, the veil and the grade
    int m_shownLook = 0;       // the look of the picture shown
    std::optional<Frame> m_next;   // decoded ahead, shown at the next tick
    QImage m_grey;             // the shown frame's grey levels
    QImage m_picture;
    bool m_newPicture = false;
    int m_graded = 0;
    QTimer m_clock;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
