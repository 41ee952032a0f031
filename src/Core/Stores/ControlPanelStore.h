#pragma once

// The layout of the main window's right-hand control panel: whether it is open, which of its three
// sections are visible, whether they are stacked (split mode) and how the stack shares its height.
// Main thread only. The layout lives in the user-defaults store; the visible list and split flag are
// written at once, the weights 0.3 s after their last change. Stored values that do not decode fall
// back to the defaults; nothing fails and nothing is set aside. Saving can be suspended as a whole
// (setPersistenceSuspended). (The user-defaults store writes its
// file on its own thread.)

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QTimer;

namespace qm {

class Defaults;

class ControlPanelStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QStringList visibleNames READ visibleNames NOTIFY visibleChanged)
    Q_PROPERTY(bool isSplit READ isSplit WRITE setSplit NOTIFY isSplitChanged)

public:
    // Canonical order, top to bottom.
    enum class Section { details, shelf, operations };
    Q_ENUM(Section)

    using Weights = QMap<Section, double>;

    struct Layout {
        bool isOpen = false;
        QList<Section> visible;
        bool isSplit = true;
        Weights weights;
        bool operator==(const Layout&) const = default;
    };

    struct Options {
        int weightSaveDelayMs = 300;
    };

    static inline const QString visibleKey = QStringLiteral("QVR.controlPanel.visible.v2");
    static inline const QString splitKey = QStringLiteral("QVR.controlPanel.split.v2");
    static inline const QString weightsKey = QStringLiteral("QVR.controlPanel.weights.v2");

    // Reads the stored layout from `store`; the panel starts open when `openAtStart` (the
    // "show the inspector by default" setting).
    ControlPanelStore(Defaults& store, bool openAtStart, Options options, QObject* parent = nullptr);
    ~ControlPanelStore() override;

    static ControlPanelStore& shared();
    // Tests: flushes the shared instance and reads the stored layout again, as the next start does
    // (the instance itself stays: the shared shelf store and the views hold it).
    static void resetShared();
    static ControlPanelStore* existing();

    static const QList<Section>& allSections();
    static QString rawValue(Section section);
    static std::optional<Section> section(const QString& rawValue);
    static QString title(Section section);
    static double minimumHeight(Section section);
    static Weights equalWeights();
    static QList<Section> canonical(const QList<Section>& sections);

    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);
    // The person shows or hides the panel (the panel's close button, the toolbars' toggles, the View
    // menu, the palette): the choice is kept as the setting the next start opens from. Every one of
    // those goes through here; setOpen() alone is for what the program opens on its own.
    Q_INVOKABLE void choose(bool open);
    Q_INVOKABLE void toggleOpen();
    const QList<Section>& visible() const { return m_visible; }
    void setVisible(const QList<Section>& visible); // saves at once, even when equal
    QStringList visibleNames() const;
    bool isSplit() const { return m_isSplit; }
    void setSplit(bool split);                        // saves; leaving split keeps the first section
    const Weights& weights() const { return m_weights; }
    double weight(Section section) const;
    void setWeight(Section section, double weight);   // schedules the save

    bool isShowing(Section section) const;
    void reveal(Section section);
    void hide(Section section);
    void tap(Section section, bool additive);
    // Height of each given section in `available` points; pure, reads only the weights.
    Weights heights(const QList<Section>& sections, double available) const;
    // Moves the divider between `above` and `below`; returns the movement applied.
    double resize(Section above, Section below, double delta, double available);
    void nudge(Section first, Section second, double step);
    void resetLayout();

    Layout layout() const;
    void setLayout(const Layout& layout);

    // QML conveniences over raw values.
    Q_INVOKABLE bool isShowingNamed(const QString& section) const;
    Q_INVOKABLE void revealNamed(const QString& section);
    Q_INVOKABLE void hideNamed(const QString& section);
    Q_INVOKABLE void tapNamed(const QString& section, bool additive);
    Q_INVOKABLE double resizeNamed(const QString& above, const QString& below, double delta, double available);
    Q_INVOKABLE QVariantMap heightsNamed(const QStringList& sections, double available) const;

    // Stores all three keys now (cancels a scheduled weight save).
    void persist();
    bool hasPendingSave() const;
    // Runs a scheduled save at once; the shell calls it at quit.
    void flush();
    // While suspended nothing is stored: not the immediate saves of the visible list and split flag,
    // not a weight save, not the quit's flush (the product tour rearranges the panel and puts it back;
    // a crash meanwhile leaves the stored layout as it was). Resuming stores nothing by itself.
    bool persistenceSuspended() const { return m_suspended; }
    void setPersistenceSuspended(bool suspended);

Q_SIGNALS:
    void isOpenChanged();
    void visibleChanged();
    void isSplitChanged();
    void weightsChanged();

private:
    void load();
    void reload(bool openAtStart);
    void schedulePersist();
    void assignVisible(QList<Section> visible);

    Defaults& m_store;
    bool m_isOpen = false;
    QList<Section> m_visible;
    bool m_isSplit = true;
    Weights m_weights;
    QTimer* m_persistTimer = nullptr;
    bool m_suspended = false;
};

} // namespace qm
