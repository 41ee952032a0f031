#pragma once

// The command palette's list as the view draws it: one row per item of the palette's current list
// (title, subtitle, symbol, tint, enabled, section heading), the highlighted row, the query, the
// file search's spinner, and the motion flags of one showing. It owns the palette's state
// (PaletteModel) for the life of the view, asks its sources through the application's palette
// services on every rebuild, and rebuilds again, keeping the highlight, whenever the file search
// publishes new hits. Main thread only; nothing fails (see PaletteModel).

#include "Core/Palette/PaletteCatalogue.h"
#include "Core/Palette/PaletteModel.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qm {

class CommandCenterModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY listChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY shownChanged)
    Q_PROPERTY(QString resultsText READ resultsText NOTIFY listChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, SymbolRole, TintRole, EnabledRole, SectionRole };

    explicit CommandCenterModel(QObject* parent = nullptr);
    ~CommandCenterModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return m_palette->query(); }
    void setQuery(const QString& query);
    int highlighted() const { return m_palette->highlighted(); }
    int count() const { return int(m_palette->matches().size()); }
    bool nothingMatches() const;
    bool searching() const;
    bool shown() const { return m_palette->shown(); }
    bool animated() const;
    QString resultsText() const;

    // A new showing (the view came on screen, or the window asked for it again while it faded).
    Q_INVOKABLE void open();
    Q_INVOKABLE void move(int step);
    Q_INVOKABLE void jump(int index);
    Q_INVOKABLE bool activate();
    Q_INVOKABLE bool click(int row);
    Q_INVOKABLE void hover(int row);
    Q_INVOKABLE bool scrollFollows() const { return m_palette->scrollFollows(); }
    Q_INVOKABLE void close();
    // The opening spring, for the view's shell (see PaletteModel::unfoldAt).
    Q_INVOKABLE static double unfoldAt(double seconds) { return PaletteModel::unfoldAt(seconds); }
    Q_INVOKABLE static int springSettleMs() { return int(PaletteModel::springSettle.count()); }

    const PaletteModel& palette() const { return *m_palette; }

Q_SIGNALS:
    void queryChanged();
    void highlightedChanged();
    void listChanged();
    void searchingChanged();
    void shownChanged();

private:
    QList<PaletteItem> files() const;
    // Publishes what a palette step changed: the rows, the query, the highlight, the showing.
    template <class Step>
    auto step(Step&& change) -> decltype(change());

    std::unique_ptr<PaletteModel> m_palette;
    PaletteInputs m_inputs;   // read once per rebuild, shared by the six sources
    QList<PaletteItem> m_rows;
};

} // namespace qm
