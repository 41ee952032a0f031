#pragma once

// The Files & Operations pane's figures and actions over the shared file-operation queue: how many
// records the operation history holds ("Recorded right now"), how many ended jobs still sit in the
// job list, and clearing those (the history stays: it is what undo reads); and the "Choose…" of the
// extraction folder, one folder starting in the stored one.
//
// One per shown pane. Main thread only; a cancelled folder question changes nothing.

#include "FolderChooser.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

class OperationsPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int recorded READ recorded NOTIFY figuresChanged)
    Q_PROPERTY(int finishedJobs READ finishedJobs NOTIFY figuresChanged)
    Q_PROPERTY(bool choosingFolder READ choosingFolder NOTIFY choosingFolderChanged)

public:
    explicit OperationsPaneModel(QObject* parent = nullptr);

    int recorded() const;
    int finishedJobs() const;
    Q_INVOKABLE void clearFinished();

    bool choosingFolder() const { return m_folderChoice.open(); }
    Q_INVOKABLE void chooseExtractFolder();

Q_SIGNALS:
    void figuresChanged();
    void choosingFolderChanged();

private:
    OneFolderChoice m_folderChoice;
};

} // namespace qm
