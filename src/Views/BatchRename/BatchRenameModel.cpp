/*
 * Holds the batch-rename sheet's logic between the QML view, the step and preview list models, and
 * the rename engine. An edit builds a new step list or a changed step, stores it in the step model
 * and calls `recalculate`, which waits, then `startRun`, which computes on the pool and hands the
 * answer to `setResult`. The counter `m_generation` ties these together: whatever raises it makes
 * waits and runs begun earlier count for nothing. Timers, engine, queue, name prompt and recipe
 * store are reached through `m_env`, so they can be replaced.
 */
#include "BatchRenameModel.h"

#include "Core/Format/CountText.h"
#include "Core/Rename/RenameRecipeStore.h"
#include "Core/Stores/StorePrompter.h"
#include "Platform/Mailbox.h"
#include "Platform/WorkPool.h"

#include <QCoreApplication>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace qm {

namespace {

QString batchRenameModelText(const char* text)
{
    return QCoreApplication::translate("BatchRename", text);
}

// Cuts at the last slash, so "/home/a/x.txt" gives "/home/a". A file directly under the root has
// its slash at 0 and a bare name has none (-1); both give "/".
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Out-of-range numbers are pulled to the nearest limit instead of being refused; only a value that
// does not convert to an integer gives no result. Fields other than "start" and "padding" share
// the trim range, so a trim of -3 becomes 0.
std::optional<qint64> clampedNumber(const QString& field, const QVariant& value)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (field == QLatin1String("start"))
        return std::clamp<qint64>(n, 0, RenameStep::startMax);
    if (field == QLatin1String("padding"))
        return std::clamp<qint64>(n, RenameStep::paddingMin, RenameStep::paddingMax);
    return std::clamp<qint64>(n, 0, RenameStep::trimMax);
}

// One field of a step by its role name; false when the name or the value does not fit.
bool writeField(RenameStep& s, const QString& field, const QVariant& value)
{
    const auto text = [&](QString& target) { target = value.toString(); return true; };
    const auto flag = [&](bool& target) { target = value.toBool(); return true; };
    // The target is written only after the conversion succeeded, so a bad value leaves the step as
    // it was.
    const auto number = [&](qint64& target) {
        const auto n = clampedNumber(field, value);
        if (n)
            target = *n;
        return n.has_value();
    };
    if (field == QLatin1String("stepEnabled")) return flag(s.enabled);
    if (field == QLatin1String("find")) return text(s.find);
    if (field == QLatin1String("replace")) return text(s.replace);
    if (field == QLatin1String("useRegex")) return flag(s.useRegex);
    if (field == QLatin1String("stepText")) return text(s.text);
    if (field == QLatin1String("start")) return number(s.start);
    if (field == QLatin1String("padding")) return number(s.padding);
    if (field == QLatin1String("trimLeading")) return number(s.trimLeading);
    if (field == QLatin1String("trimTrailing")) return number(s.trimTrailing);
    if (field == QLatin1String("dateFormat")) return text(s.dateFormat);
    if (field == QLatin1String("separator")) return text(s.separator);
    if (field == QLatin1String("atEnd")) return flag(s.atEnd);
    // Unknown mode names are refused rather than mapped to a default; the same holds for the date
    // source below.
    if (field == QLatin1String("caseMode")) {
        const auto mode = RenameStep::caseModeFrom(value.toString());
        if (mode)
            s.caseMode = *mode;
        return mode.has_value();
    }
    if (field == QLatin1String("dateSource")) {
        const auto source = RenameStep::dateSourceFrom(value.toString());
        if (source)
            s.dateSource = *source;
        return source.has_value();
    }
    return false;
}

} // namespace

BatchRenameModel::Environment BatchRenameModel::Environment::standard()
{
    Environment env;
    // The timer's context is the application, not the model, so the work can still fire after a
    // sheet is gone. The work itself has to check for that, as `recalculate` does.
    env.schedule = [](std::chrono::milliseconds delay, std::function<void()> work) {
        QTimer::singleShot(delay, QCoreApplication::instance(), std::move(work));
    };
    env.compute = [](const QList<RenameStep>& steps, const QStringList& paths,
                     const CancelToken& cancel) -> std::optional<RenamePreview> {
        RenameEngine::Run run;
        run.cancel = cancel;
        // An engine run that gives no candidates is passed on as no preview, which `startRun`
        // drops. This is different from a preview in which nothing changes.
        auto candidates = RenameEngine::preview(steps, paths, run);
        if (!candidates)
            return std::nullopt;
        return RenamePreview::from(std::move(*candidates));
    };
    env.submit = [](const QList<FileOperationQueue::RenameRequest>& renames) {
        FileOperationQueue::shared().submitRename(renames);
    };
    env.askName = [](const QString& title, const QString& message, const QString& initial,
                     std::function<void(std::optional<QString>)> done) {
        NamePrompt::ask(PromptQueue::shared(), title, message, initial, std::move(done));
    };
    env.recipes = &RenameRecipeStore::shared();
    return env;
}

BatchRenameModel::BatchRenameModel(QObject* parent) : BatchRenameModel(Environment::standard(), parent) {}

BatchRenameModel::BatchRenameModel(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    m_mailbox = std::make_shared<Mailbox>(this);
    if (m_env.recipes)
        connect(m_env.recipes, &RenameRecipeStore::recipesChanged, this, &BatchRenameModel::recipesChanged);
}

BatchRenameModel::~BatchRenameModel()
{
    // The mailbox is closed before the running calculation is told to stop, so a result that
    // arrives meanwhile finds it closed.
    m_mailbox->close();
    if (m_running)
        m_running->cancel();
}

void BatchRenameModel::setPaths(const QStringList& paths)
{
    // Setting the same batch again keeps the pipeline and the open card; only a different list
    // resets the sheet.
    if (paths == m_paths)
        return;
    m_paths = paths;
    // The selection is cleared first because `setSteps` takes it along with the new step.
    m_selected.reset();
    m_stepRows.setSteps({RenameStep::make(RenameStep::Kind::find)}, m_selected);
    // The old result goes at once, so `canRename` cannot offer names that belong to the previous
    // batch.
    m_result = {};
    m_previewRows.setCandidates({});
    Q_EMIT pathsChanged();
    Q_EMIT stepsChanged();
    if (m_paths.isEmpty()) {
        // The sheet went away: whatever was pending is dropped.
        ++m_generation;
        if (m_running)
            m_running->cancel();
        return;
    }
    recalculate(std::chrono::milliseconds(0));
}

QString BatchRenameModel::title() const
{
    return renameFiles(m_paths.size());
}

QString BatchRenameModel::renameFiles(qint64 files)
{
    return countText(files, batchRenameModelText("Rename %n file"), batchRenameModelText("Rename %n files"));
}

// Counts distinct folders, not files: "/a/x" and "/a/y" show "/a", while "/a/x" and "/b/y" show "2
// folders".
QString BatchRenameModel::foldersLine() const
{
    QSet<QString> folders;
    for (const QString& path : m_paths)
        folders.insert(folderOf(path));
    if (folders.isEmpty())
        return {};
    if (folders.size() == 1)
        return *folders.cbegin();
    return countText(folders.size(), batchRenameModelText("%n folder"), batchRenameModelText("%n folders"));
}

QString BatchRenameModel::renameTitle() const
{
    return m_result.changing.isEmpty() ? batchRenameModelText("Nothing to rename") : renameFiles(m_result.changing.size());
}

// Conflicts win over the count of changes, so the skipped files are mentioned even when others
// will be renamed.
QString BatchRenameModel::status() const
{
    if (m_result.conflictCount > 0)
        return countText(m_result.conflictCount,
                         batchRenameModelText("%n file is skipped because the name is already taken."),
                         batchRenameModelText("%n files are skipped because the name is already taken."));
    // `countText` picks the plural by the whole batch and leaves `%1` for `arg`. With 10 paths and
    // 3 changing names the line starts "3 of 10 files".
    if (!m_result.changing.isEmpty())
        return countText(m_paths.size(), batchRenameModelText("%1 of %n file will be renamed. Nothing is overwritten."),
                         batchRenameModelText("%1 of %n files will be renamed. Nothing is overwritten."))
            .arg(m_result.changing.size());
    return batchRenameModelText("No name changes yet.");
}

QString BatchRenameModel::conflictsText() const
{
    return m_result.conflictCount > 0
               ? countText(m_result.conflictCount, batchRenameModelText("%n conflict"), batchRenameModelText("%n conflicts"))
               : QString();
}

QStringList BatchRenameModel::recipeNames() const
{
    return m_env.recipes ? m_env.recipes->names() : QStringList();
}

QVariantList BatchRenameModel::kinds()
{
    QVariantList out;
    for (RenameStep::Kind kind : RenameStep::allKinds())
        out.append(QVariantMap{{QStringLiteral("kind"), RenameStep::rawValue(kind)},
                               {QStringLiteral("label"), RenameStep::label(kind)},
                               {QStringLiteral("symbol"), RenameStep::symbol(kind)}});
    return out;
}

QVariantList BatchRenameModel::tokens()
{
    // The macro only marks the literals for the translation tools; the lookup happens in the loop
    // below, at the time of the call.
    const std::pair<const char*, const char*> rows[] = {
        {"{name}", QT_TRANSLATE_NOOP("BatchRename", "the current name, without the extension")},
        {"{ext}", QT_TRANSLATE_NOOP("BatchRename", "the extension")},
        {"{n}", QT_TRANSLATE_NOOP("BatchRename", "a number, counting from 1")},
        {"{nn}", QT_TRANSLATE_NOOP("BatchRename", "the same number, padded to two digits")},
        {"{nnn}", QT_TRANSLATE_NOOP("BatchRename", "padded to three digits")},
        {"{date}", QT_TRANSLATE_NOOP("BatchRename", "date modified, as yyyy-MM-dd")},
    };
    QVariantList out;
    for (const auto& [token, meaning] : rows)
        out.append(QVariantMap{{QStringLiteral("token"), QString::fromLatin1(token)},
                               {QStringLiteral("meaning"), batchRenameModelText(meaning)}});
    return out;
}

QVariantList BatchRenameModel::caseModes()
{
    QVariantList out;
    for (auto mode : {RenameStep::CaseMode::lower, RenameStep::CaseMode::upper, RenameStep::CaseMode::title,
                      RenameStep::CaseMode::sentence})
        out.append(QVariantMap{{QStringLiteral("value"), RenameStep::rawValue(mode)},
                               {QStringLiteral("label"), RenameStep::label(mode)}});
    return out;
}

QVariantList BatchRenameModel::dateSources()
{
    QVariantList out;
    for (auto source : {RenameStep::DateSource::modified, RenameStep::DateSource::created, RenameStep::DateSource::today})
        out.append(QVariantMap{{QStringLiteral("value"), RenameStep::rawValue(source)},
                               {QStringLiteral("label"), RenameStep::label(source)}});
    return out;
}

// ---- pipeline ----

void BatchRenameModel::pipelineEdited(QList<RenameStep> steps)
{
    if (steps == pipeline()) {
        // The steps are equal, but the open card may still differ, so the selection is passed on
        // by itself.
        m_stepRows.setSelected(m_selected);
        return;
    }
    m_stepRows.setSteps(steps, m_selected);
    Q_EMIT stepsChanged();
    recalculate(editDelay);
}

void BatchRenameModel::setPipeline(const QList<RenameStep>& steps)
{
    pipelineEdited(steps);
}

void BatchRenameModel::addStep(const QString& kind)
{
    const auto k = RenameStep::kindFrom(kind);
    if (!k)
        return;
    QList<RenameStep> steps = pipeline();
    steps.append(RenameStep::make(*k));
    // The new step is selected before the list is stored, so that its card is already open when
    // the view rebuilds its rows.
    m_selected = steps.last().id;
    pipelineEdited(std::move(steps));
}

void BatchRenameModel::removeStep(int row)
{
    if (row < 0 || row >= pipeline().size())
        return;
    const QUuid id = pipeline()[row].id;
    QList<RenameStep> steps = pipeline();
    steps.removeIf([&id](const RenameStep& s) { return s.id == id; });
    pipelineEdited(std::move(steps));
}

void BatchRenameModel::selectStep(int row)
{
    if (row < 0 || row >= pipeline().size())
        return;
    const QUuid id = pipeline()[row].id;
    // Selecting the open step closes it. The open card has no influence on names, so nothing is
    // recalculated.
    m_selected = m_selected == id ? std::nullopt : std::optional<QUuid>(id);
    m_stepRows.setSelected(m_selected);
}

void BatchRenameModel::setStepField(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= pipeline().size())
        return;
    RenameStep step = pipeline()[row];
    // The comparison comes after clamping: with `trimLeading` at 0, typing -3 is clamped to 0,
    // equals the stored step and starts no calculation.
    if (!writeField(step, field, value) || step == pipeline()[row])
        return;
    // A row update keeps the card (and the field being typed in) where it is.
    m_stepRows.updateRow(row, step);
    Q_EMIT stepsChanged();
    recalculate(editDelay);
}

// ---- recipes ----

void BatchRenameModel::loadRecipe(int index)
{
    if (!m_env.recipes || index < 0 || index >= m_env.recipes->recipes().size())
        return;
    pipelineEdited(m_env.recipes->recipes()[index].steps);
}

// Emits nothing itself: the constructor forwards the store's `recipesChanged`, on which
// `recipeNames` is read again.
void BatchRenameModel::deleteRecipe(int index)
{
    if (!m_env.recipes || index < 0 || index >= m_env.recipes->recipes().size())
        return;
    m_env.recipes->remove(m_env.recipes->recipes()[index].id);
}

void BatchRenameModel::saveRecipe()
{
    if (!m_env.recipes || !m_env.askName)
        return;
    RenameRecipeStore* store = m_env.recipes;
    // The steps are copied when the prompt opens, so later edits do not enter the recipe. The
    // callback holds the store and this copy but not the model, so the answer may come after the
    // sheet has closed.
    const QList<RenameStep> steps = pipeline();
    m_env.askName(batchRenameModelText("Save Rename Recipe"), batchRenameModelText("Reuse this pipeline on another batch of files."), batchRenameModelText("New Recipe"),
                  [store, steps](std::optional<QString> name) {
                      if (name)
                          store->save(*name, steps);
                  });
}

// ---- calculation ----

void BatchRenameModel::recalculate(std::chrono::milliseconds delay)
{
    const quint64 generation = ++m_generation;
    if (m_running)
        m_running->cancel();
    // The signal goes out only when the flag turns on, so a burst of edits notifies the view once.
    // From here `canRename` is false until `setResult`.
    if (!m_isCalculating) {
        m_isCalculating = true;
        Q_EMIT resultChanged();
    }
    const std::weak_ptr<Mailbox> box = m_mailbox;
    m_env.schedule(delay, [box, this, generation] {
        // The sheet may be gone by now; its mailbox closes with it.
        if (!box.lock() || generation != m_generation)
            return;
        startRun(generation);
    });
}

void BatchRenameModel::startRun(quint64 generation)
{
    ++m_runsStarted;
    // Each run needs a new token, since the previous one may already be cancelled and would stop
    // this run as well.
    m_running = makeCancelToken();
    BatchRenameModel* self = this;
    Mailbox::runThenPost<std::optional<RenamePreview>>(
        workPool(), m_mailbox,
        [compute = m_env.compute, steps = pipeline(), paths = m_paths, cancel = m_running] {
            return compute ? compute(steps, paths, cancel) : std::optional<RenamePreview>();
        },
        [self, generation](std::optional<RenamePreview> preview) {
            // The generation is checked a second time because an edit can arrive while the engine
            // is running, after the check made when the timer fired.
            if (!preview || generation != self->m_generation)
                return;
            self->setResult(std::move(*preview));
        });
}

void BatchRenameModel::setResult(RenamePreview preview)
{
    m_result = std::move(preview);
    // The flag and the rows are updated before the signal, so handlers that read `canRename` or
    // the preview rows see the new state.
    m_isCalculating = false;
    m_previewRows.setCandidates(m_result.candidates);
    Q_EMIT resultChanged();
}

// ---- footer ----

void BatchRenameModel::rename()
{
    // Checked here as well as in the view, so a call during a pending calculation cannot submit
    // names from an outdated preview.
    if (!canRename())
        return;
    QList<FileOperationQueue::RenameRequest> renames;
    for (const RenameCandidate& c : std::as_const(m_result.changing))
        renames.append({c.path, c.proposed});
    if (m_env.submit)
        m_env.submit(renames);
    Q_EMIT dismissed();
}

void BatchRenameModel::cancel()
{
    // Raising the generation stops a timer that is still waiting, which the token cannot do; the
    // token stops a run already under way.
    ++m_generation;
    if (m_running)
        m_running->cancel();
    Q_EMIT dismissed();
}

} // namespace qm

#include "moc_BatchRenameModel.cpp"
