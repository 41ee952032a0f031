#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class Browser;

// The main pane's toolbar: history and enclosing-folder navigation, the crumbs of where the pane is
// (a collection, the favourites, or every folder from "/" down to the shown one), the busy state, the
// search text, the list / grid switch and the control-panel toggle; and the typed path (Ctrl+L), which
// opens a folder given as an absolute path, "~/..." or a path relative to the shown folder. It keeps
// nothing of its own: every value is read from and written to the browser it was made with
// (ChromeSources) and the control-panel store. Main thread only.
class PaneToolbarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(QString crumbForm READ crumbForm NOTIFY changed)
    Q_PROPERTY(QString crumbSymbol READ crumbSymbol NOTIFY changed)
    Q_PROPERTY(QString crumbTitle READ crumbTitle NOTIFY changed)
    Q_PROPERTY(QVariantList crumbs READ crumbList NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(QString viewMode READ viewMode WRITE setViewMode NOTIFY changed)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY changed)
    Q_PROPERTY(bool commandCenterOpen READ commandCenterOpen NOTIFY changed)

public:
    struct Crumb {
        QString path;
        QString text;
        bool operator==(const Crumb&) const = default;
    };

    explicit PaneToolbarModel(QObject* parent = nullptr);
    PaneToolbarModel(Browser* browser, QObject* parent);

    bool canGoBack() const;
    bool canGoForward() const;
    QString crumbForm() const;   // "collection", "favorites" or "path"
    QString crumbSymbol() const;
    QString crumbTitle() const;
    QVariantList crumbList() const;
    QString location() const;
    bool busy() const;
    QString query() const;
    void setQuery(const QString& text);
    QString heroTitle() const;
    QString placeholder() const;
    QString viewMode() const;
    void setViewMode(const QString& mode);
    bool panelOpen() const;
    bool commandCenterOpen() const;

    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void goUp();
    Q_INVOKABLE void openCrumb(const QString& path);
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void toggleCommandCenter();
    Q_INVOKABLE void togglePanel();
    // Opens the typed folder; gives the reason text when it cannot ("" when it navigated).
    Q_INVOKABLE QString openTypedPath(const QString& text);

    // One crumb per folder from "/" down, "/" named by the root's label.
    static QList<Crumb> crumbs(const QStringList& breadcrumbs, const QString& rootName);
    // The folder a typed path means: "~" is the home folder, a relative path is read against `base`;
    // runs of "/" collapse and "." / ".." resolve. Empty for empty text.
    static QString resolveTypedPath(const QString& text, const QString& base, const QString& home);
    // The name of "/" in crumbs and titles: the root file system's label, else "File System".
    static QString rootName();

Q_SIGNALS:
    void changed();
    // Ctrl+L or the menu: the path field takes the focus.
    void editPathRequested();

private:
    QPointer<Browser> m_browser;
};

} // namespace qm
