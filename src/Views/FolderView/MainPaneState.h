#pragma once

#include <QString>

#include <optional>

namespace qm {

// What the folder pane shows in place of its rows: the error, loading, empty-collection,
// hidden-files and nothing-here states, with their symbol, texts and action. A pure decision over
// what the browser and the collection store report; any thread; never fails.
struct MainPaneState {
    enum class Kind { rows, error, loading, emptyCollection, hiddenOnly, nothingHere };
    enum class Action { none, retry, showHidden };

    struct Inputs {
        std::optional<QString> loadError;
        bool isLoading = false;
        int itemCount = 0;       // the raw listing
        int visibleCount = 0;    // what the rows would show
        bool collectionResolves = false;
        int hiddenCount = 0;
        QString query;
        // The search below the folder: not asked for (typing filters this folder only, and Return
        // would search inside when `returnSearchesInside`), running, or done.
        enum class Inside { notAsked, searching, searched };
        Inside inside = Inside::notAsked;
        bool returnSearchesInside = false;
    };

    Kind kind = Kind::rows;
    QString symbol;
    QString title;
    QString message;
    QString actionLabel;
    Action action = Action::none;
    bool isError = false;

    // The first rule that applies: an error beats listed rows; loading shows only with no items;
    // then rows; an empty collection whatever the query; hidden files only without a query. A query
    // that matched nothing in the folder says that Return searches the folders inside, until it has.
    static MainPaneState decide(const Inputs& in);

    // "full" from 900 points, "medium" from 720, else "compact"; both bounds inclusive.
    static QString widthClass(double width);

    bool operator==(const MainPaneState&) const = default;
};

} // namespace qm
