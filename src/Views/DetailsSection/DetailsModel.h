#pragma once

// The Details section's model: the shown item (the browser's selected item, else the one the player
// holds), everything the section draws of it (DetailsRules), its related media and the project that
// holds it, and the section's actions (play, preview, favourite, show in Files, analyse the tempo
// again, pick a relative, open the project). One per section; main thread.
//
// When the shown item changes (by path, not by its facts) the model asks the browser for the item's
// media facts and starts the related-media search on a worker with a cancel token and a generation:
// a newer item cancels the older search and a result for an item no longer shown is dropped. The
// previous list stays until the new one lands; `familyShown` hides a list that lacks the shown file.
// Nothing here fails: an action on a gone file is the callee's to report.

#include "DetailsRules.h"
#include "Platform/CancelToken.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

class Browser;
class Mailbox;
class PlayerEngine;

class DetailsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY itemChanged)
    Q_PROPERTY(QString path READ path NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemChanged)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY itemChanged)
    Q_PROPERTY(int kindTone READ kindTone NOTIFY itemChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY itemChanged)
    Q_PROPERTY(int kind READ kind NOTIFY itemChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize NOTIFY itemChanged)
    Q_PROPERTY(QDateTime modified READ modified NOTIFY itemChanged)
    Q_PROPERTY(bool isDirectory READ isDirectory NOTIFY itemChanged)
    Q_PROPERTY(bool isPackage READ isPackage NOTIFY itemChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY itemChanged)   // lists of {label, value}
    Q_PROPERTY(bool isAudio READ isAudio NOTIFY itemChanged)
    Q_PROPERTY(QString tempoFigure READ tempoFigure NOTIFY itemChanged)
    Q_PROPERTY(QString tempoSource READ tempoSource NOTIFY itemChanged)
    Q_PROPERTY(bool showsPlay READ showsPlay NOTIFY itemChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY favoriteChanged)
    Q_PROPERTY(bool familyShown READ familyShown NOTIFY familyChanged)
    Q_PROPERTY(QVariantList family READ family NOTIFY familyChanged)   // {name, path, role, symbol, tone, size, current}
    Q_PROPERTY(QString proxyNote READ proxyNote NOTIFY familyChanged)
    Q_PROPERTY(bool hasProject READ hasProject NOTIFY projectChanged)
    Q_PROPERTY(QString projectName READ projectName NOTIFY projectChanged)
    Q_PROPERTY(QString projectSymbol READ projectSymbol NOTIFY projectChanged)
    Q_PROPERTY(int projectTone READ projectTone NOTIFY projectChanged)
    Q_PROPERTY(QString projectSummary READ projectSummary NOTIFY projectChanged)
    Q_PROPERTY(QString projectSignals READ projectSignals NOTIFY projectChanged)   // empty: no line

public:
    using RelativesSearch = std::function<QList<MediaRelative>(const FileItem&, const QList<FileItem>&, const CancelToken&)>;
    using ProjectLookup = std::function<std::optional<DetectedProject>(const QString& path)>;
    using Player = std::function<void(const FileItem& item, const QList<FileItem>& queue)>;
    struct Sources {
        Browser* browser = nullptr;
        PlayerEngine* playing = nullptr;   // its current item shows when nothing is selected
        ProjectLookup project;
        RelativesSearch relatives;   // runs on a worker
        std::function<Player()> player;   // none: no Play button
        std::function<qint64()> today;
    };

    explicit DetailsModel(QObject* parent = nullptr);
    DetailsModel(Sources sources, QObject* parent = nullptr);
    ~DetailsModel() override;

    // The sources a model made from QML uses: the window's browser, the views' player engine, the
    // storage index's projects, the family search and the folder view's play slot.
    static Sources standardSources();
    // The gallery and tests replace the project lookup of models made from QML (none: the index's).
    static void setProjectLookup(ProjectLookup lookup);

    const std::optional<FileItem>& shown() const { return m_item; }
    bool hasItem() const { return m_item.has_value(); }
    QString path() const { return m_item ? m_item->path : QString(); }
    QString title() const;
    QString subtitle() const;
    QString typeLabel() const { return m_item ? m_item->typeLabel() : QString(); }
    int kindTone() const;
    QStringList chips() const;
    int kind() const { return m_item ? int(FileKind::Value(m_item->kind)) : 0; }
    qint64 fileSize() const { return m_item ? m_item->size : 0; }
    QDateTime modified() const { return m_item ? m_item->modified : QDateTime(); }
    bool isDirectory() const { return m_item && m_item->isDirectory; }
    bool isPackage() const { return m_item && m_item->isPackage; }
    QVariantList groups() const { return m_groups; }
    bool isAudio() const { return m_item && m_item->kind == FileKind::audio; }
    QString tempoFigure() const;
    QString tempoSource() const;
    bool showsPlay() const;
    bool isFavorite() const;
    bool familyShown() const;
    QVariantList family() const;
    QString proxyNote() const;
    const QList<MediaRelative>& relatives() const { return m_relatives; }
    quint64 familyGeneration() const { return m_generation; }
    bool hasProject() const { return m_project.has_value(); }
    QString projectName() const { return m_project ? m_project->name : QString(); }
    QString projectSymbol() const;
    int projectTone() const;
    QString projectSummary() const;
    QString projectSignals() const;

    Q_INVOKABLE static bool compactAt(double height) { return DetailsRules::compact(height); }
    Q_INVOKABLE void play();
    Q_INVOKABLE void preview();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void reveal();
    Q_INVOKABLE void reanalyze();
    Q_INVOKABLE void pickRelative(int index);
    Q_INVOKABLE void openProject();

    // Reads the shown item again (the sources' signals call it; tests may too).
    void refresh();

Q_SIGNALS:
    void itemChanged();
    void favoriteChanged();
    void familyChanged();
    void projectChanged();

private:
    void keyChanged();
    void lookUpProject();

    Sources m_sources;
    QPointer<Browser> m_browser;
    std::shared_ptr<Mailbox> m_mailbox;
    std::optional<FileItem> m_item;
    QVariantList m_groups;
    QList<MediaRelative> m_relatives;
    std::optional<DetectedProject> m_project;
    CancelToken m_search;
    quint64 m_generation = 0;
};

} // namespace qm
