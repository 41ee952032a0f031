#pragma once

// What the About pane shows and does: the running program's version, the system and the processor
// architecture, a few counts and sizes read from the running program (indexed files and folders,
// the index and history files, collections, shelves, rename recipes), showing the data folder, and
// the reset of every setting to its default.
//
// The reset (`resetSettings`) is the one path of "Reset Settings": the settings object's resetAll
// (every setting back to its default and its stored value removed, the first-launch and tour marks
// kept; the application, the index and every window follow the change notifications), then the
// control panel's default layout, stored. Nothing else is touched: the language override, the login
// item, the updater's keys, favourites, collections, shelves, recipes, the index and the user's files
// stay as they are. The pane asks first (the settings window's presenter); this type does not ask.
//
// While an account is signed in, each reset key is synced to the account's other computers too;
// `signedIn` follows the installed account for the question to say so.
//
// One per pane, on the main thread. Counts follow the index and the stores; a size that cannot be
// read shows the formatter's zero. Nothing fails.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qm {

class AboutFacts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString system READ system CONSTANT)
    Q_PROPERTY(QString architecture READ architecture CONSTANT)
    Q_PROPERTY(QString filesIndexed READ filesIndexed NOTIFY changed)
    Q_PROPERTY(QString foldersIndexed READ foldersIndexed NOTIFY changed)
    Q_PROPERTY(QString indexFile READ indexFile NOTIFY changed)
    Q_PROPERTY(QString historyFile READ historyFile NOTIFY changed)
    Q_PROPERTY(QString collections READ collections NOTIFY changed)
    Q_PROPERTY(QString shelves READ shelves NOTIFY changed)
    Q_PROPERTY(QString recipes READ recipes NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    explicit AboutFacts(QObject* parent = nullptr);

    // "<version> (<build>)" from the build ("1.0" and "1" when either is missing).
    static QString version(const QString& version, const QString& build);
    QString version() const;
    // The distribution's name and the kernel: "Debian GNU/Linux 12 (bookworm), Linux 6.1.0".
    QString system() const;
    QString architecture() const;
    QString filesIndexed() const;
    QString foldersIndexed() const;
    QString indexFile() const;
    QString historyFile() const;
    QString collections() const;
    QString shelves() const;
    QString recipes() const;
    bool signedIn() const;

    Q_INVOKABLE bool showDataFolder();
    // Every setting back to its default, then the control panel's layout (see above).
    Q_INVOKABLE void resetSettings();

Q_SIGNALS:
    void changed();
    void signedInChanged();
};

} // namespace qm
