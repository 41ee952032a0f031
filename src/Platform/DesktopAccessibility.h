#pragma once

#include <QObject>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace qm {

// The desktop's accessibility display preferences: increased contrast, reduced motion and reduced
// transparency. Read from the XDG desktop portal's settings over D-Bus (org.freedesktop.appearance
// "contrast" and "reduced-motion", with GNOME's "high-contrast" and "enable-animations" keys as
// fallbacks) and kept current through the portal's SettingChanged signal. The environment variables
// QUILLMOOR_INCREASE_CONTRAST, QUILLMOOR_REDUCE_MOTION and QUILLMOOR_REDUCE_TRANSPARENCY ("1" or
// "0") override the desktop and are read again on every refresh(). Linux desktops publish no
// reduce-transparency preference, so that flag comes from its variable alone. Main thread. Without a
// session bus or a portal the desktop's answers are "off", never an error; portal replies arrive
// asynchronously, so start-up never waits on the bus.
class DesktopAccessibility : public QObject {
    Q_OBJECT
public:
    struct Flags {
        bool increasedContrast = false;
        bool reduceMotion = false;
        bool reduceTransparency = false;
        bool operator==(const Flags&) const = default;
    };

    static DesktopAccessibility& shared();

    // The desktop's answers with the environment's overrides applied.
    Flags flags() const;

    // Reads the environment again and asks the portal again; emits changed() when the flags differ.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    DesktopAccessibility();
    void ask(const QString& nameSpace, const QString& key);
    void apply(const QString& nameSpace, const QString& key, const QVariant& value);
    void settle();
    Q_SLOT void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

    Flags m_desktop;
    bool m_portalContrast = false;     // the portal's appearance namespace answered for contrast
    bool m_portalMotion = false;       // ... and for reduced motion
    Flags m_last;
};

} // namespace qm
