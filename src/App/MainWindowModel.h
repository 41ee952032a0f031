#pragma once

#include <QObject>
#include <QString>

namespace qm {

// What the main window shows at the top level: the folder, or the storage dashboard or the
// duplicates review in its place. The browser drives it where it is wired; until then the shell's
// own hooks do.
class MainWindowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showStorage READ showStorage WRITE setShowStorage NOTIFY changed)
    Q_PROPERTY(bool showDuplicates READ showDuplicates WRITE setShowDuplicates NOTIFY changed)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY changed)
    Q_PROPERTY(QString selectedPath READ selectedPath WRITE setSelectedPath NOTIFY changed)
    Q_PROPERTY(QString pane READ pane NOTIFY changed)
    // A path asked for from outside (launch arguments, a later start) that does not exist; empty
    // otherwise. Whatever the window shows next clears it.
    Q_PROPERTY(QString missingPath READ missingPath NOTIFY changed)
    // Why the program's own folders cannot keep what it saves (a settings folder linked to a folder
    // that is not the user's, a settings file that could not be written), said once: empty when
    // they can, or once the person dismissed it.
    Q_PROPERTY(QString foldersNotice READ foldersNotice NOTIFY changed)
    // What the person can do about it, when the notice says more than the folders' own advice.
    Q_PROPERTY(QString foldersHint READ foldersHint NOTIFY changed)
public:
    using QObject::QObject;

    bool showStorage() const { return m_showStorage; }
    void setShowStorage(bool on);
    bool showDuplicates() const { return m_showDuplicates; }
    void setShowDuplicates(bool on);
    QString location() const { return m_location; }
    void setLocation(const QString& location);
    QString selectedPath() const { return m_selected; }
    void setSelectedPath(const QString& path);
    // "storage", "duplicates" or "folder".
    QString pane() const;
    QString missingPath() const { return m_missing; }
    void setMissingPath(const QString& path);
    // The person has read the notice of the missing path.
    Q_INVOKABLE void dismissMissingPath() { setMissingPath({}); }
    QString foldersNotice() const { return m_foldersNotice; }
    QString foldersHint() const { return m_foldersHint; }
    void setFoldersNotice(const QString& text, const QString& hint = {});
    Q_INVOKABLE void dismissFoldersNotice() { setFoldersNotice({}); }

Q_SIGNALS:
    void changed();

private:
    bool m_showStorage = false;
    bool m_showDuplicates = false;
    QString m_location;
    QString m_selected;
    QString m_missing;
    QString m_foldersNotice;
    QString m_foldersHint;
};

} // namespace qm
