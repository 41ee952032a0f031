/*
 * Puts the palette's state behind a Qt list model. User actions, delayed work and new file hits go
 * through step(), which refreshes the inputs, runs the change, compares the palette's matches with
 * the rows held here and emits the signals that the difference calls for. The rows are a copy of
 * the last published matches, so during a step the palette may already be ahead of them. The
 * file-name search is shared by the process, and a pointer to the model that searched last decides
 * which one may stop it.
 */
#include "CommandCenterModel.h"

#include "Core/Format/CountText.h"
#include "Core/Palette/FileNameSearch.h"
#include "Core/Palette/PaletteServices.h"
#include "Core/Palette/PaletteText.h"

#include <QCoreApplication>
#include <QTimer>

namespace qm {

namespace {

// The palette whose query the shared file-name search follows.
const CommandCenterModel*& searcher()
{
    static const CommandCenterModel* model = nullptr;
    return model;
}

QString commandCenterModelText(const char* text)
{
    return QCoreApplication::translate("Palette", text);
}

} // namespace

CommandCenterModel::CommandCenterModel(QObject* parent) : QAbstractListModel(parent)
{
    // A source is bound to its build function here but runs later, so it sees the m_inputs of the
    // current step and the run service installed at that moment.
    const auto source = [this](auto build) {
        return [this, build] { return build(m_inputs, PaletteServices::shared().run); };
    };
    PaletteModel::Sources sources;
    sources.actions = source(&PaletteCatalogue::actions);
    sources.dashboardCards = source(&PaletteCatalogue::dashboardCards);
    sources.places = source(&PaletteCatalogue::places);
    sources.projects = source(&PaletteCatalogue::projects);
    sources.collections = source(&PaletteCatalogue::collections);
    sources.files = [this] { return files(); };

    PaletteModel::Environment env;
    env.later = [this](std::chrono::milliseconds delay, std::function<void()> work) {
        // The model is the timer's context, so work still pending when it is destroyed is dropped.
        // Running the work inside step() publishes whatever it changes.
        QTimer::singleShot(delay, this, [this, work = std::move(work)] { step([&] { work(); return 0; }); });
    };
    env.animated = [] {
        const auto& animated = PaletteServices::shared().animated;
        return animated && animated();
    };
    env.dismiss = [] {
        if (const auto& dismiss = PaletteServices::shared().dismiss)
            dismiss();
    };
    env.search = [this](const QString& query) {
        // The latest model to search takes the shared search over; the destructor checks this
        // before stopping it.
        searcher() = this;
        FileNameSearch::shared().search(query);
    };
    // The palette has to exist before the connections below are made, since step() dereferences
    // it.
    m_palette = std::make_unique<PaletteModel>(std::move(sources), std::move(env));

    FileNameSearch& search = FileNameSearch::shared();
    connect(&search, &FileNameSearch::hitsChanged, this, [this] { step([&] { m_palette->hitsChanged(); return 0; }); });
    connect(&search, &FileNameSearch::isRunningChanged, this, &CommandCenterModel::searchingChanged);
}

CommandCenterModel::~CommandCenterModel()
{
    // The palette left the screen: its search ends, and tells this model nothing more. A palette
    // that went after another had begun searching (another window's, or one whose removal came
    // late) leaves that one's search alone.
    disconnect(&FileNameSearch::shared(), nullptr, this, nullptr);
    if (searcher() == this) {
        searcher() = nullptr;
        FileNameSearch::shared().stop();
    }
    // Told for each model that goes, whether or not the search was its own.
    if (const auto& closed = PaletteServices::shared().closed)
        closed();
}

QList<PaletteItem> CommandCenterModel::files() const
{
    const QString& query = m_palette->query();
    return PaletteCatalogue::files(query, m_inputs, FileNameSearch::shared().hitsFor(query), PaletteServices::shared().run);
}

// Records the state, runs the change, then signals by comparison. The return type follows that of
// the change; callers with nothing to report return 0, because a void result could not be kept in
// `result` while the signals go out.
template <class Step>
auto CommandCenterModel::step(Step&& change) -> decltype(change())
{
    // A copy, so that the comparison after the change still has the old text.
    const QString query = m_palette->query();
    const int highlighted = m_palette->highlighted();
    const bool shown = m_palette->shown();
    const quint64 before = quint64(m_rows.size());
    // Read before the change, because the sources build their items from m_inputs when the palette
    // calls them.
    if (const auto& read = PaletteServices::shared().read)
        m_inputs = read();
    auto result = change();
    const QList<PaletteItem>& now = m_palette->matches();
    // Rows whose words changed (a subtitle that counts or dates something) are told as changed, not
    // made anew: a reset would put the list back at its top while the highlight stays where it was.
    bool sameRows = quint64(now.size()) == before;
    // One range covers the changed rows: if rows 2 and 5 of 8 differ, rows 2 to 5 are announced,
    // including the unchanged ones between them. Both stay at -1 when nothing differs.
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; sameRows && i < now.size(); ++i) {
        sameRows = now[i].id == m_rows[i].id;
        if (sameRows && (now[i].title != m_rows[i].title || now[i].subtitle != m_rows[i].subtitle
                         || now[i].enabled != m_rows[i].enabled)) {
            firstChanged = firstChanged < 0 ? i : firstChanged;
            lastChanged = i;
        }
    }
    if (!sameRows) {
        beginResetModel();
        m_rows = now;
        endResetModel();
        Q_EMIT listChanged();
    } else {
        m_rows = now;   // the same rows; their runs are the newest
        if (firstChanged >= 0) {
            Q_EMIT dataChanged(index(int(firstChanged)), index(int(lastChanged)));
            Q_EMIT listChanged();
        }
    }
    if (query != m_palette->query())
        Q_EMIT queryChanged();
    // The rows were published first, so a listener that reacts to the new highlight finds the list
    // it refers to.
    if (highlighted != m_palette->highlighted())
        Q_EMIT highlightedChanged();
    if (shown != m_palette->shown())
        Q_EMIT shownChanged();
    return result;
}

int CommandCenterModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CommandCenterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PaletteItem& item = m_rows[index.row()];
    switch (role) {
    case IdRole: return item.id;
    case TitleRole: return item.title;
    case SubtitleRole: return item.subtitle.value_or(QString());
    case SymbolRole: return item.symbol;
    case TintRole: return item.tint;
    case EnabledRole: return item.enabled;
    case SectionRole: return PaletteItem::groupTitle(item.group).toUpper();
    default: return {};
    }
}

QHash<int, QByteArray> CommandCenterModel::roleNames() const
{
    return {{IdRole, "itemId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {SymbolRole, "symbol"},
            {TintRole, "tint"}, {EnabledRole, "runnable"}, {SectionRole, "section"}};
}

void CommandCenterModel::setQuery(const QString& query)
{
    step([&] { m_palette->setQuery(query); return 0; });
}

bool CommandCenterModel::nothingMatches() const
{
    // An empty list counts as a failed match only while the query has text left after folding, so
    // a query that folds to nothing does not report one.
    return m_rows.isEmpty() && !PaletteText::foldedQuery(m_palette->query()).isEmpty();
}

bool CommandCenterModel::searching() const
{
    return FileNameSearch::shared().isRunning();
}

bool CommandCenterModel::animated() const
{
    // Looked up on each read; without an installed service the palette does not animate.
    const auto& animated = PaletteServices::shared().animated;
    return animated && animated();
}

QString CommandCenterModel::resultsText() const
{
    // "1 result", not "1 results".
    return countText(m_rows.size(), commandCenterModelText("%n result"), commandCenterModelText("%n results"));
}

void CommandCenterModel::open()
{
    step([&] { return m_palette->open(); });
}

void CommandCenterModel::move(int steps)
{
    step([&] { m_palette->move(steps); return 0; });
}

void CommandCenterModel::jump(int index)
{
    step([&] { m_palette->jump(index); return 0; });
}

bool CommandCenterModel::activate()
{
    return step([&] { return m_palette->activate(); });
}

bool CommandCenterModel::click(int row)
{
    // The row number comes from the view, so one that is out of range or disabled returns false
    // before the swallow service or the palette is called.
    if (row < 0 || row >= m_rows.size() || !m_rows[row].enabled)
        return false;
    if (const auto& swallow = PaletteServices::shared().swallowSecondClick)
        swallow();
    return step([&] { return m_palette->click(row); });
}

void CommandCenterModel::hover(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows[row].enabled)
        return;
    // Hover names the item by its id, where click passes the row number. The copy does not depend
    // on m_rows, which step() may replace.
    const QString id = m_rows[row].id;
    step([&] { m_palette->hover(id); return 0; });
}

void CommandCenterModel::close()
{
    step([&] { m_palette->close(); return 0; });
}

} // namespace qm

#include "moc_CommandCenterModel.cpp"
