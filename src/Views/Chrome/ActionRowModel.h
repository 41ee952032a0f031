#pragma once

#include "Core/Settings/SettingEnums.h"
#include "Models/FileKind.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace qm {

class Browser;

// The action row under the folder header (Play, Shuffle, the sort and visibility menu) and the
// kind-filter row under it (a chip per kind, "All" first, then four quick sorts). Keeps no state
// but the shuffle flag the player does not hold yet: everything else reads and writes the browser it
// was made with (ChromeSources). Playing goes through the folder view's play service; without one,
// Play and Shuffle stay disabled. Main thread only.
class ActionRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList kindChips READ kindChips NOTIFY changed)
    Q_PROPERTY(QVariantList quickChips READ quickChips NOTIFY changed)
    Q_PROPERTY(QVariantList sortFields READ sortFields CONSTANT)
    Q_PROPERTY(QString sortField READ sortField NOTIFY changed)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY changed)
    Q_PROPERTY(bool ascending READ ascending WRITE setAscending NOTIFY changed)
    Q_PROPERTY(bool showHidden READ showHidden WRITE setShowHidden NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY changed)

public:
    struct KindOption {
        QString label;
        std::optional<FileKind> kind;
    };
    struct QuickSort {
        QString label;
        SortField field;
        bool ascending;
    };

    explicit ActionRowModel(QObject* parent = nullptr);
    ActionRowModel(Browser* browser, QObject* parent);

    QVariantList kindChips() const;
    QVariantList quickChips() const;
    QVariantList sortFields() const;
    QString sortField() const;
    QString sortLabel() const;
    bool ascending() const;
    void setAscending(bool on);
    bool showHidden() const;
    void setShowHidden(bool on);
    bool canPlay() const;
    bool shuffle() const { return m_shuffle; }

    Q_INVOKABLE void chooseKind(int index);
    Q_INVOKABLE void chooseQuickSort(int index);
    Q_INVOKABLE void setSortField(const QString& raw);
    Q_INVOKABLE void play();
    Q_INVOKABLE void toggleShuffle();

    // "All", "Audio", "Video", "Pictures", "Documents", "Code", "Archives".
    static const QList<KindOption>& kindOptions();
    static const QList<QuickSort>& quickSorts();
    static bool kindActive(const std::optional<FileKind>& option, const std::optional<FileKind>& filter);
    // The filter after clicking the chip of `option`: off for "All" or the active kind again.
    static std::optional<FileKind> kindAfterClick(const std::optional<FileKind>& option,
                                                  const std::optional<FileKind>& filter);
    static bool quickActive(const QuickSort& chip, SortField sort, bool ascending);

    // Random pick for Shuffle (tests fix it).
    std::function<int(int count)> pickIndex;

Q_SIGNALS:
    void changed();

private:
    QPointer<Browser> m_browser;
    bool m_shuffle = false;
};

} // namespace qm
