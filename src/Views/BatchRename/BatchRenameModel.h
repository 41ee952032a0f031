#pragma once

// The batch-rename sheet's state: the batch, the pipeline, the open card, the latest preview and
// whether a calculation is pending. Every edit of the pipeline schedules a calculation 0.15 s
// later (the first one at once); each calculation carries a generation number, and only the newest
// is run and applied: an older one that was waiting never starts, one that was running is
// cancelled (the engine checks per item) and its result dropped. Rename hands the changing,
// conflict-free names of the current preview to the file-operation queue as one job and closes
// the sheet; it is possible only while no calculation is pending.
//
// Main thread; the engine runs on the thread pool and its result comes back through a Mailbox.
// Nothing here fails: a rename the queue does not take closes the sheet all the same.

#include "Core/Operations/FileOperationQueue.h"
#include "Core/Rename/RenameEngine.h"
#include "Platform/CancelToken.h"
#include "RenamePreviewModel.h"
#include "RenameStepListModel.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Mailbox;
class RenameRecipeStore;

class BatchRenameModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList paths READ paths WRITE setPaths NOTIFY pathsChanged)
    Q_PROPERTY(QString title READ title NOTIFY pathsChanged)
    Q_PROPERTY(QString foldersLine READ foldersLine NOTIFY pathsChanged)
    Q_PROPERTY(QObject* steps READ stepsObject CONSTANT)
    Q_PROPERTY(QObject* preview READ previewObject CONSTANT)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY stepsChanged)
    Q_PROPERTY(bool isCalculating READ isCalculating NOTIFY resultChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY resultChanged)
    Q_PROPERTY(QString renameTitle READ renameTitle NOTIFY resultChanged)
    Q_PROPERTY(QString status READ status NOTIFY resultChanged)
    Q_PROPERTY(bool statusIsWarning READ statusIsWarning NOTIFY resultChanged)
    Q_PROPERTY(int conflictCount READ conflictCount NOTIFY resultChanged)
    Q_PROPERTY(QString conflictsText READ conflictsText NOTIFY resultChanged)
    Q_PROPERTY(QStringList recipeNames READ recipeNames NOTIFY recipesChanged)
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    Q_PROPERTY(QVariantList tokens READ tokens CONSTANT)
    Q_PROPERTY(QVariantList caseModes READ caseModes CONSTANT)
    Q_PROPERTY(QVariantList dateSources READ dateSources CONSTANT)

public:
    // What the sheet asks of the rest of the program; tests hand in their own.
    struct Environment {
        // Runs `work` after `delay` on the main thread (a zero delay: at the next turn of the loop).
        std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> schedule;
        // The engine run, on a worker thread.
        std::function<std::optional<RenamePreview>(const QList<RenameStep>&, const QStringList&, const CancelToken&)> compute;
        std::function<void(const QList<FileOperationQueue::RenameRequest>&)> submit;
        // Asks for a recipe name; `done` gets none when cancelled.
        std::function<void(const QString& title, const QString& message, const QString& initial,
                           std::function<void(std::optional<QString>)> done)> askName;
        RenameRecipeStore* recipes = nullptr;

        // Timers, the engine on the thread pool, the shared queue, the prompt queue and recipe store.
        static Environment standard();
    };

    static constexpr std::chrono::milliseconds editDelay{150};

    explicit BatchRenameModel(QObject* parent = nullptr);
    BatchRenameModel(Environment environment, QObject* parent = nullptr);
    ~BatchRenameModel() override;

    // A new batch starts a fresh presentation: one find step, no card open, the empty preview,
    // and a calculation at once.
    QStringList paths() const { return m_paths; }
    void setPaths(const QStringList& paths);
    QString title() const;
    // "Rename 1 file", "Rename 2 files".
    static QString renameFiles(qint64 files);
    QString foldersLine() const;

    QObject* stepsObject() { return &m_stepRows; }
    QObject* previewObject() { return &m_previewRows; }
    const QList<RenameStep>& pipeline() const { return m_stepRows.steps(); }
    int stepCount() const { return int(pipeline().size()); }
    std::optional<QUuid> selectedStep() const { return m_selected; }
    const RenamePreview& result() const { return m_result; }
    bool isCalculating() const { return m_isCalculating; }
    bool canRename() const { return !m_isCalculating && !m_result.changing.isEmpty(); }
    QString renameTitle() const;
    QString status() const;
    bool statusIsWarning() const { return m_result.conflictCount > 0; }
    int conflictCount() const { return m_result.conflictCount; }
    QString conflictsText() const;
    QStringList recipeNames() const;
    // How many engine runs were started (a superseded wait starts none).
    int runsStarted() const { return m_runsStarted; }

    static QVariantList kinds();
    static QVariantList tokens();
    static QVariantList caseModes();
    static QVariantList dateSources();

    // --- pipeline edits (each schedules a calculation when the pipeline changed)
    void setPipeline(const QList<RenameStep>& steps);
    Q_INVOKABLE void addStep(const QString& kind);
    Q_INVOKABLE void removeStep(int row);
    // Opens the card, or closes it when it is the open one.
    Q_INVOKABLE void selectStep(int row);
    // Writes one field of a step by its role name ("find", "start", "caseMode", ...); numbers are
    // kept inside the steppers' ranges.
    Q_INVOKABLE void setStepField(int row, const QString& field, const QVariant& value);

    // --- recipes
    Q_INVOKABLE void loadRecipe(int index);
    Q_INVOKABLE void deleteRecipe(int index);
    Q_INVOKABLE void saveRecipe();

    // --- the footer
    Q_INVOKABLE void rename();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void pathsChanged();
    void stepsChanged();
    void resultChanged();
    void recipesChanged();
    // The sheet is done (Cancel, or Rename after the submission).
    void dismissed();

private:
    void recalculate(std::chrono::milliseconds delay);
    void startRun(quint64 generation);
    void setResult(RenamePreview preview);
    void pipelineEdited(QList<RenameStep> steps);

    Environment m_env;
    std::shared_ptr<Mailbox> m_mailbox;
    RenameStepListModel m_stepRows;
    RenamePreviewModel m_previewRows;
    QStringList m_paths;
    std::optional<QUuid> m_selected;
    RenamePreview m_result;
    bool m_isCalculating = true;
    quint64 m_generation = 0;
    CancelToken m_running;
    int m_runsStarted = 0;
};

} // namespace qm
