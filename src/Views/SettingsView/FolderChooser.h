#pragma once

// The one chooser behind every "Add folder…" of the settings panes (the index's two lists, the
// duplicate finder's exclusions, the watched folders). Qt's folder dialog picks one folder at a time,
// so the desktop's folder-picker portal (xdg-desktop-portal FileChooser, directory and multiple, over
// the session bus) is asked first; where no portal answers, the application's fallback (a non-native
// dialog with extended selection, installed by the application, which owns the widgets) is shown;
// tests put a stub in place of both with setAsk().
//
// A pane calls choose() and keeps the ticket; `answered(ticket, folders)` brings the chosen folders'
// paths, empty when the person cancelled or nothing could ask. One question at a time: a second
// choose() while one is open answers at once with nothing. chooseOne() asks for one folder, starting in
// a given one (the "Choose…" of a single stored folder), through its own portal call and fallback, and
// answers the same way. Main thread only.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace qm {

class FolderChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)

public:
    using Done = std::function<void(const QStringList& folders)>;
    // Asks with `title`; calls `done` once, on the main thread, with the chosen paths.
    using Ask = std::function<void(const QString& title, Done done)>;

    static FolderChooser& shared();
    static FolderChooser* create(QQmlEngine*, QJSEngine*);

    // The portal on the session bus (or on `bus`) first, then `fallback` (none: nothing is chosen)
    // where no portal answers.
    static Ask portalThen(Ask fallback);
    static Ask portalThen(Ask fallback, const QDBusConnection& bus);
    // What choose() asks through; the application installs portalThen(its dialog).
    void setAsk(Ask ask);
    // One folder, the question starting in `startIn` (a folder that is gone starts in the home).
    using AskOne = std::function<void(const QString& title, const QString& startIn, Done done)>;
    static AskOne portalThenOne(AskOne fallback);
    static AskOne portalThenOne(AskOne fallback, const QDBusConnection& bus);
    void setAskOne(AskOne ask);

    // `existing` grown by each of `chosen` not already in it (exact text, empty paths skipped), or
    // none when nothing is added: the caller then writes nothing.
    static std::optional<QStringList> grown(const QStringList& existing, const QStringList& chosen);

    bool asking() const { return m_asking; }
    Q_INVOKABLE int choose(const QString& title);
    Q_INVOKABLE int chooseOne(const QString& title, const QString& startIn);

Q_SIGNALS:
    void answered(int ticket, const QStringList& folders);
    void askingChanged();

private:
    explicit FolderChooser(QObject* parent = nullptr);

    int ask(std::function<void(Done)> asking);

    Ask m_ask;
    AskOne m_askOne;
    int m_ticket = 0;
    bool m_asking = false;
};

// The "Choose…" of one stored folder (the start folder, the extraction folder): at most one question
// open at a time through the shared chooser, starting in the stored folder; the chosen folder goes to
// `chosen`, a cancelled question changes nothing. `openChanged` is called when the question opens and
// when it closes. Lives inside the pane model that owns it (`owner`), on the main thread.
class OneFolderChoice {
public:
    OneFolderChoice(QObject* owner, std::function<void()> openChanged, std::function<void(const QString&)> chosen);
    OneFolderChoice(const OneFolderChoice&) = delete;
    OneFolderChoice& operator=(const OneFolderChoice&) = delete;

    bool open() const { return m_ticket >= 0; }
    void ask(const QString& title, const QString& startIn);

private:
    std::function<void()> m_openChanged;
    int m_ticket = -1;
};

} // namespace qm
