#pragma once

#include "Core/OnboardingStage/StageMotion.h"
#include "Core/OnboardingStage/StageRamp.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class StageContextAttached;

// The look of one element on the first run's stage at the current scroll position, worked out in
// one place for the QML pieces: declared inside an item, it reads that item's stage context
// (StageContext) and the accent palette, and gives the element's entrance (scale, slide, opacity,
// tilt, whether it takes clicks), its pill light, its glass reveal and whether its page's heading is
// active, each recomputed when the stage moves or the accent changes. `ramp` is the stage's seven
// accent colours (the violet ramp when a palette holds fewer). Main thread; never fails.
class StageLook : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY inputsChanged)   // OnboardingEntrance order
    Q_PROPERTY(double y READ y WRITE setY NOTIFY inputsChanged)
    Q_PROPERTY(double delay READ delay WRITE setDelay NOTIFY inputsChanged)
    Q_PROPERTY(double x READ x WRITE setX NOTIFY inputsChanged)

    Q_PROPERTY(double progress READ progress NOTIFY lookChanged)
    Q_PROPERTY(double scale READ scale NOTIFY lookChanged)
    Q_PROPERTY(double dx READ dx NOTIFY lookChanged)
    Q_PROPERTY(double dy READ dy NOTIFY lookChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY lookChanged)
    Q_PROPERTY(double tilt READ tilt NOTIFY lookChanged)
    Q_PROPERTY(bool interactive READ interactive NOTIFY lookChanged)

    Q_PROPERTY(double light READ light NOTIFY lookChanged)
    Q_PROPERTY(bool lightTitle READ lightTitle NOTIFY lookChanged)
    Q_PROPERTY(QColor pillBorder READ pillBorder NOTIFY lookChanged)
    Q_PROPERTY(QVariantList pillGlow READ pillGlow NOTIFY lookChanged)

    Q_PROPERTY(double reveal READ reveal NOTIFY lookChanged)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY lookChanged)
    Q_PROPERTY(QVariantList glassRings READ glassRings NOTIFY lookChanged)

    Q_PROPERTY(bool headingActive READ headingActive NOTIFY lookChanged)
    Q_PROPERTY(bool motion READ motion NOTIFY lookChanged)
    Q_PROPERTY(QVariantList ramp READ ramp NOTIFY rampChanged)
    // The accent palette's ambience colours as 0xRRGGBB numbers, darkest first, as the palette holds
    // them (the backdrop's grade and light guard their own lengths).
    Q_PROPERTY(QVariantList ambience READ ambience NOTIFY rampChanged)
    // How pictures drawn in the artwork's violet turn toward the accent: the hue shift in degrees and
    // the saturation factor, at most 1.1 (the welcome page's dashboard picture).
    Q_PROPERTY(double pictureHue READ pictureHue NOTIFY rampChanged)
    Q_PROPERTY(double pictureSaturation READ pictureSaturation NOTIFY rampChanged)
public:
    // The kinds of entrance, as QML names them (StageLook.Rise).
    enum Entrance { Rise, Right, Up, Sides };
    Q_ENUM(Entrance)

    explicit StageLook(QObject* parent = nullptr);

    // A heading's runs ([{text, accent}]) split into words ([{text, accent}]), and what a screen
    // reader says for them.
    Q_INVOKABLE QVariantList words(const QVariantList& runs) const;
    Q_INVOKABLE QString headingLabel(const QVariantList& runs) const;

    int kind() const { return int(m_kind); }
    void setKind(int kind);
    double y() const { return m_y; }
    void setY(double v);
    double delay() const { return m_delay; }
    void setDelay(double v);
    double x() const { return m_x; }
    void setX(double v);

    double progress() const { return m_entrance.progress; }
    double scale() const { return m_entrance.scale; }
    double dx() const { return m_entrance.dx; }
    double dy() const { return m_entrance.dy; }
    double opacity() const { return m_entrance.opacity; }
    double tilt() const { return m_entrance.tilt; }
    bool interactive() const { return m_entrance.interactive; }
    double light() const { return m_pill.light; }
    bool lightTitle() const { return m_pill.lightTitle; }
    QColor pillBorder() const;
    QVariantList pillGlow() const;
    double reveal() const { return m_glass.reveal; }
    QColor glassBorder() const;
    QVariantList glassRings() const;
    bool headingActive() const { return m_headingActive; }
    bool motion() const { return m_state.motion; }
    QVariantList ramp() const;
    QVariantList ambience() const;
    double pictureHue() const;
    double pictureSaturation() const;

    // The stage's ramp for the current accent (tests, painted items).
    static StageRamp currentRamp();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void lookChanged();
    void rampChanged();


protected:
    void attach();

private:
    void recompute();
    QVariantList ringsOf(const QList<StageRing>& rings) const;

    QPointer<StageContextAttached> m_context;
    OnboardingEntrance m_kind = OnboardingEntrance::up;
    double m_y = 0, m_delay = 0, m_x = 0.5;
    StageState m_state;
    StageMotion::EntranceLook m_entrance;
    StageMotion::PillLook m_pill;
    StageMotion::GlassLook m_glass;
    bool m_headingActive = false;
    StageRamp m_ramp;
};

} // namespace qm
