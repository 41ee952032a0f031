#pragma once

// The silk video graded on the processor, for windows drawn by Qt Quick's software renderer (where
// VideoOutput and shaders draw nothing). A player given this item as its video output draws into the
// item's own sink; each new frame is converted and graded (SilkGrade::gradeImage, at most `gradeWidth`
// wide, with the veil when `veil` is set) on a worker, one frame at a time: frames that arrive while
// one is being graded replace each other and only the latest is graded next. The graded picture fills
// the item, cropped to keep its aspect (as the video layer's aspect fill does); before the first
// frame the item draws nothing, so the black ground beneath shows. Main thread, the grade on the
// global pool; a frame that cannot be read is skipped.

#include "Core/OnboardingStage/SilkGrade.h"
#include "SilkTint.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qm {

class Mailbox;


class SilkFrameItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SilkTint* tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(bool veil READ veil WRITE setVeil NOTIFY finishChanged)
    Q_PROPERTY(double videoOpacity READ videoOpacity WRITE setVideoOpacity NOTIFY finishChanged)
    Q_PROPERTY(double gradeWidth READ gradeWidth WRITE setGradeWidth NOTIFY finishChanged)
    Q_PROPERTY(int gradedFrames READ gradedFrames NOTIFY graded)
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY graded)
public:
    explicit SilkFrameItem(QQuickItem* parent = nullptr);
    ~SilkFrameItem() override;

    Q_INVOKABLE QVideoSink* videoSink() const { return m_sink; }

    SilkTint* tint() const { return m_tint; }
    void setTint(SilkTint* tint);
    bool veil() const { return m_veil; }
    void setVeil(bool on);
    double videoOpacity() const { return m_opacity; }
    void setVideoOpacity(double opacity);
    double gradeWidth() const { return m_gradeWidth; }
    void setGradeWidth(double width);
    int gradedFrames() const { return m_graded; }
    QSize frameSize() const { return m_picture.size(); }
    QImage picture() const { return m_picture; }

    // The part of a picture of `picture` pixels that fills an item of `area`: all of its height or
    // width, centred, with the item's aspect.
    static QRectF coverSource(QSizeF picture, QSizeF area);

Q_SIGNALS:
    void tintChanged();
    void finishChanged();
    void graded();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void take(const QVideoFrame& frame);
    void gradeNext();
    std::optional<SilkGrade::Finish> finish() const;

    QVideoSink* m_sink;
    QPointer<SilkTint> m_tint;
    bool m_veil = false;
    double m_opacity = 1;
    double m_gradeWidth = 720;
    QVideoFrame m_waiting;
    bool m_busy = false;
    bool m_regrade = false;   // the colours changed while idle: grade the last frame again
    QVideoFrame m_last;
    QImage m_picture;
    bool m_newPicture = false;
    int m_graded = 0;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace qm
