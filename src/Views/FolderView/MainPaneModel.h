#pragma once

#include "FolderListModel.h"
#include "MainPaneState.h"
#include "Core/Settings/SettingEnums.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;

// The folder pane's view model: the rows (a FolderListModel), the state shown in place of rows,
// the width class, the column slots and their sort titles, the density metrics, and the actions
// the pane's delegates hand over (presses and keys to the click router, drags, drops, inline rename). Everything lasting lives in the browser; this keeps only the width class.
//
// Main thread only. It follows the browser given by setDefaultBrowser() at creation (tests and the
// gallery), else the application's browser. Actions on rows that are gone do nothing.
class MainPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::FolderListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(QString sortField READ sortField NOTIFY sortChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY sortChanged)
    Q_PROPERTY(QString layout READ layout NOTIFY layoutChanged)
    Q_PROPERTY(QStringList hiddenColumns READ hiddenColumns NOTIFY hiddenColumnsChanged)
    Q_PROPERTY(QString stateKind READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(QString stateSymbol READ stateSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString stateTitle READ stateTitle NOTIFY stateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY stateChanged)
    Q_PROPERTY(QString stateActionLabel READ stateActionLabel NOTIFY stateChanged)
    Q_PROPERTY(bool stateIsError READ stateIsError NOTIFY stateChanged)
    Q_PROPERTY(bool canReceiveFiles READ canReceiveFiles NOTIFY locationChanged)
    Q_PROPERTY(int density READ density NOTIFY densityChanged)
    Q_PROPERTY(QVariantMap metrics READ metrics NOTIFY densityChanged)
    Q_PROPERTY(QStringList favorites READ favorites NOTIFY favoritesChanged)
    // The path whose name is being edited in place; empty when none.
    Q_PROPERTY(QString renamingPath READ renamingPath WRITE setRenamingPath NOTIFY renamingPathChanged)
    // Why the name typed in place cannot be taken (shown under the field, which stays open); empty
    // when none. Cleared when the editing ends or the text changes.
    Q_PROPERTY(QString renameError READ renameError NOTIFY renameErrorChanged)
    // The rows (list) or cells (grid) one Page Up or Page Down moves over; the view writes it.
    Q_PROPERTY(int pageRows MEMBER m_pageRows)
    // The item the player holds (playing or paused) and whether it plays: the rows' marker and bars.
    Q_PROPERTY(QString playingPath READ playingPath NOTIFY playerChanged)
    Q_PROPERTY(bool playerPlaying READ playerPlaying NOTIFY playerChanged)
    // The one hovered row or cell of the program (RowHover's), by path.
    Q_PROPERTY(QString hoveredPath READ hoveredPath NOTIFY hoveredPathChanged)
    // The wheel is moving the rows (set by the view): the hover holds still meanwhile.
    Q_PROPERTY(bool scrolling READ scrolling WRITE setScrolling NOTIFY scrollingChanged)

public:
    explicit MainPaneModel(QObject* parent = nullptr);
    MainPaneModel(Browser* browser, QObject* parent);
    ~MainPaneModel() override;

    // The browser new models follow (none: the application's).
    static void setDefaultBrowser(Browser* browser);
    static Browser* defaultBrowser();

    FolderListModel* rows() { return &m_rows; }
    Browser* browser() const;
    QString location() const;
    QString viewMode() const;
    void setViewMode(const QString& mode);
    QString sortField() const;
    bool ascending() const;
    QString layout() const { return m_layout; }
    QStringList hiddenColumns() const;
    const MainPaneState& state() const { return m_state; }
    QString stateKind() const;
    QString stateSymbol() const { return m_state.symbol; }
    QString stateTitle() const { return m_state.title; }
    QString stateMessage() const { return m_state.message; }
    QString stateActionLabel() const { return m_state.actionLabel; }
    bool stateIsError() const { return m_state.isError; }
    bool canReceiveFiles() const;
    int density() const;
    QString renamingPath() const { return m_renamingPath; }
    QStringList favorites() const;
    Q_INVOKABLE void toggleFavorite(const QString& path);
    void setRenamingPath(const QString& path);
    QVariantMap metrics() const;

    // The list's measured width: writes the width class only when a bound is crossed.
    Q_INVOKABLE void setListWidth(double width);
    // The slots of a row or of the column header `width` wide: [{slot, x, width, align, field,
    // label}], `field` empty where the slot sorts nothing.
    Q_INVOKABLE QVariantList slotFrames(double width) const;
    // A click on a column title: flips the direction of the active field, else sorts by the field,
    // name and kind ascending, the rest descending.
    Q_INVOKABLE void clickTitle(const QString& field);
    // The state row's button.
    Q_INVOKABLE void performStateAction();

    // Mouse and keys, through the click router. `modifiers` are Qt::KeyboardModifiers.
    Q_INVOKABLE bool press(int row, double x, double y, int clickCount, int modifiers, bool inTable);
    Q_INVOKABLE void release();
    Q_INVOKABLE void pressElsewhere();
    Q_INVOKABLE bool key(int key, int modifiers, const QString& text);
    // A name is being typed into the list (see FileClickDispatcher::typingAhead).
    Q_INVOKABLE bool typingAhead() const;
    Q_INVOKABLE void activate(int row);
    // The pointer entered (`inside`) or left the row or cell of `path`: it takes or gives up the one
    // hover of the program (RowHover); a folder's is listed ahead after the browser's patience, and
    // leaving it cancels that.
    // While the wheel moves the rows the hover stays on the item it was on (the rows passing under
    // the pointer neither light up nor list folders ahead); once they rest, the row or cell then
    // under the pointer takes it, or nobody when the pointer rests on none.
    Q_INVOKABLE void pointerOver(int row, const QString& path, bool inside);
    bool scrolling() const { return m_scrolling; }
    void setScrolling(bool scrolling);
    QString playingPath() const;
    bool playerPlaying() const;
    QString hoveredPath() const;
    // The item the Menu key opens the row menu for: the focused selected item, else the first
    // selected one; empty when nothing is selected.
    Q_INVOKABLE QString menuTarget() const;

    // A drag starts on `row`: it becomes the selection unless it is part of it; the dragged paths'
    // mime map (file URLs) comes back for Drag.mimeData.
    Q_INVOKABLE QVariantMap beginDrag(int row);
    // The paths a drag begun on a row carries (the selection).
    Q_INVOKABLE QStringList dragPaths() const;
    Q_INVOKABLE void endDrag();
    // Files dropped on `row` (a folder) or, with -1, on the shown folder. Only local files count.
    Q_INVOKABLE bool drop(const QList<QUrl>& urls, int row, bool copyModifier);
    Q_INVOKABLE bool acceptsDrop(int row) const;

    // Inline rename of `row` to `name` (trimmed). Unchanged ends the editing; a name that cannot be
    // taken (empty, "." or "..", with a "/", too long, or the name of another item of the folder)
    // keeps the editing open and says why in `renameError`.
    Q_INVOKABLE bool rename(int row, const QString& name);
    QString renameError() const { return m_renameError; }
    Q_INVOKABLE void clearRenameError() { setRenameError({}); }
    // Why `name` (trimmed) cannot replace `current` in `folder`; empty when it can. Reads the folder
    // for a clash, by the names' bytes.
    static QString renameProblem(const QString& folder, const QString& current, const QString& name);

    // Sort click rule as a pure function, for tests.
    struct Sort {
        SortField field;
        bool ascending;
        bool operator==(const Sort&) const = default;
    };
    static Sort afterClick(Sort current, SortField clicked);
    static std::optional<SortField> fieldFromName(const QString& name);
    static QString fieldName(SortField field);

Q_SIGNALS:
    void playerChanged();
    void hoveredPathChanged();
    void scrollingChanged();
    void locationChanged();
    void viewModeChanged();
    void sortChanged();
    void layoutChanged();
    void hiddenColumnsChanged();
    void stateChanged();
    void densityChanged();
    void renamingPathChanged();
    void renameErrorChanged();
    void favoritesChanged();
    // The browser asks to scroll to `row` (then the request is cleared).
    void scrollRequested(int row);

private:
    void attach(Browser* browser);
    void updateState();
    void followScrollTarget();
    void setRenameError(const QString& text);

    QPointer<Browser> m_browser;
    FolderListModel m_rows;
    MainPaneState m_state;
    QString m_layout = QStringLiteral("full");
    QString m_renamingPath;
    QString m_renameError;
    int m_pageRows = 1;
    bool m_scrolling = false;
    // What the pointer did while the rows were scrolling: whether it entered or left anything,
    // and the row and path it is over now (an empty path: over none).
    bool m_hoverMoved = false;
    int m_heldRow = -1;
    QString m_heldPath;
};

} // namespace qm
