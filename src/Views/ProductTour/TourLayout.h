#pragma once

// The product tour overlay's model (QML type `TourLayout`, filling the overlay): on every step of the
// tour it runs the step change (`TourStaging`: the previous stop's revert, the staging, the new
// revert), then, at every frame the window draws, reads the current stop's anchor from the window's
// context and lays out the hole, its corner, the chips' cut-out and the card's place (`TourGeometry`),
// so the spotlight follows its view through resizes, scrolls and the panel sliding in. A stop whose
// view never shows is skipped after `anchorPatience` ms. It owns the keys' meaning
// (`keyAction`) and the card's actions. Going away (the tour ended, the window closed) ends a tour it
// showed. Once a stop shows and every anchor it needs is on screen it plays the stop's demonstration
// (`tourDemonstration`, run by a `TourScriptRunner` over the drawn pointer `pointer`), again from the
// start when those anchors went and came back; each step change and the end of the tour stop it.
//
// GUI thread. Nothing fails: an anchor not shown keeps the last spotlight, or none.

#include "Core/Tour/ProductTourFlow.h"
#include "Core/Tour/TourPointerDriver.h"
#include "Core/Tour/TourScriptRunner.h"
#include "Core/Tour/TourGeometry.h"
#include "Core/Tour/TourStaging.h"
#include "RootView/WindowContext.h"

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qm {

class TourLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::WindowContext* context READ context WRITE setContext NOTIFY contextChanged)
    // The window's browser (a Browser): what the stops stage and put back.
    Q_PROPERTY(QObject* browser READ browserObject WRITE setBrowserObject NOTIFY contextChanged)
    Q_PROPERTY(double cardHeight READ cardHeight WRITE setCardHeight NOTIFY layoutChanged)
    Q_PROPERTY(int anchorPatience READ anchorPatience WRITE setAnchorPatience NOTIFY contextChanged)
    // Set once a stop's demonstration opened its second view: the spotlight moves there.
    Q_PROPERTY(bool spotlightMoved READ spotlightMoved WRITE setSpotlightMoved NOTIFY layoutChanged)
    // Motion is allowed: the demonstrations move the pointer (else they make their change at once).
    Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY contextChanged)
    Q_PROPERTY(qm::TourPointerDriver* pointer READ pointer CONSTANT)
    // A stop's demonstration is under way.
    Q_PROPERTY(bool demonstrating READ demonstrating NOTIFY demonstratingChanged)

    Q_PROPERTY(int displayedStep READ displayedStep NOTIFY stepShown)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString symbol READ symbol NOTIFY stepShown)
    Q_PROPERTY(QString kicker READ kicker NOTIFY stepShown)
    Q_PROPERTY(QString title READ title NOTIFY stepShown)
    Q_PROPERTY(QString message READ message NOTIFY stepShown)
    Q_PROPERTY(QString stepLabel READ stepLabel NOTIFY stepShown)
    // A screen reader runs (read at each stop): the card takes the focus and speaks the stop.
    Q_PROPERTY(bool screenReaderActive READ screenReaderActive NOTIFY stepShown)

    Q_PROPERTY(QString currentAnchor READ currentAnchor NOTIFY layoutChanged)
    Q_PROPERTY(bool resolved READ resolved NOTIFY layoutChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY layoutChanged)
    Q_PROPERTY(bool hasSpotlight READ hasSpotlight NOTIFY layoutChanged)
    Q_PROPERTY(QRectF target READ target NOTIFY layoutChanged)
    Q_PROPERTY(QRectF hole READ hole NOTIFY layoutChanged)
    Q_PROPERTY(double holeRadius READ holeRadius NOTIFY layoutChanged)
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY layoutChanged)
    Q_PROPERTY(QRectF chips READ chips NOTIFY layoutChanged)
    Q_PROPERTY(QPointF cardCentre READ cardCentre NOTIFY layoutChanged)
    Q_PROPERTY(QString cardEdge READ cardEdge NOTIFY layoutChanged)   // top, bottom, leading, trailing, inside
    Q_PROPERTY(double pointerOffset READ pointerOffset NOTIFY layoutChanged)

public:
    explicit TourLayout(QQuickItem* parent = nullptr);
    ~TourLayout() override;

    WindowContext* context() const { return m_context; }
    void setContext(WindowContext* context);
    QObject* browserObject() const;
    void setBrowserObject(QObject* browser);
    double cardHeight() const { return m_cardHeight; }
    void setCardHeight(double height);
    int anchorPatience() const { return m_patience; }
    void setAnchorPatience(int ms);
    bool spotlightMoved() const { return m_spotlightMoved; }
    void setSpotlightMoved(bool moved);
    bool animate() const { return m_animate; }
    void setAnimate(bool animate);
    TourPointerDriver* pointer() { return &m_pointer; }
    bool demonstrating() const { return m_runner && m_runner->isRunning(); }

    int displayedStep() const { return m_displayed ? rawValue(*m_displayed) : -1; }
    static int stepCount() { return kTourStepCount; }
    QString symbol() const { return m_stop.symbol; }
    QString kicker() const { return m_stop.kicker; }
    QString title() const { return m_stop.title; }
    QString message() const { return m_stop.message; }
    QString stepLabel() const;
    static bool screenReaderActive();

    QString currentAnchor() const { return m_anchor; }
    bool resolved() const { return m_resolved; }
    bool ready() const { return m_ready; }
    bool hasSpotlight() const { return m_target.has_value(); }
    QRectF target() const { return m_target.value_or(QRectF()); }
    QRectF hole() const { return m_hole; }
    double holeRadius() const { return m_radius; }
    bool hasChips() const { return m_chips.has_value(); }
    QRectF chips() const { return m_chips.value_or(QRectF()); }
    QPointF cardCentre() const { return m_callout.centre; }
    QString cardEdge() const;
    double pointerOffset() const { return m_callout.pointerOffset; }

    // What `key` does (a TourKeyAction as a number), and does it, save pressing the focused
    // button, which the caller does.
    // The texts of stop `step` (symbol, kicker, title, message), for galleries.
    Q_INVOKABLE QVariantMap stopAt(int step) const;
    Q_INVOKABLE int keyAction(int key, bool autoRepeat, bool focusedControl);
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    // Lays out again now (the window drew a frame, or a test moved something).
    Q_INVOKABLE void relayout();

Q_SIGNALS:
    void contextChanged();
    void layoutChanged();
    void stepShown();
    void demonstratingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    ProductTourFlow& flow() const { return ProductTourFlow::shared(); }
    void begin();
    void showStep();
    std::optional<QRectF> frameOf(const QString& anchor) const;
    void anchorWaitEnded();
    // Starts, restarts or stops the demonstration as the displayed stop and its readiness change.
    void followDemonstration();
    void perform(TourStep step);
    void stopDemonstration();

    QPointer<WindowContext> m_context;
    QPointer<QObject> m_browser;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    std::unique_ptr<TourStaging> m_staging;
    QTimer m_wait;
    int m_patience = 1200;

    std::optional<TourStep> m_displayed;
    TourStop m_stop;
    bool m_spotlightMoved = false;
    double m_cardHeight = TourGeometry::defaultCardHeight;
    QString m_anchor;
    bool m_resolved = false;
    bool m_ready = false;
    std::optional<QRectF> m_target;   // the resolved frame, else the last one
    QRectF m_hole;
    double m_radius = 0;
    std::optional<QRectF> m_chips;
    TourCallout m_callout;

    TourPointerDriver m_pointer;
    std::unique_ptr<TourScriptRunner> m_runner;
    bool m_animate = true;
    // What the running demonstration was started for: the displayed stop and its readiness.
    std::optional<TourStep> m_scriptStep;
    bool m_scriptReady = false;
    bool m_performing = false;
    bool m_wasDemonstrating = false;
};

} // namespace qm
