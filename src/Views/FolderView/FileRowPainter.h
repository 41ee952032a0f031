#pragma once

#include "FolderListModel.h"
#include "RowColumns.h"
#include "Theme/PaintedImageItem.h"

#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qm {

// The texts of one folder list row, drawn as one picture (QML type `FileRowPainter`): the number in
// the leading slot, the name (elided in the middle) with its git badge, the subtitle with its codec
// chip, and the kind, size, dates, tempo and duration columns where the shared RowColumns put them.
// It reads the row's roles straight from the FolderListModel (`rows`, `rowIndex`), so a row reused for
// another item is bound by one number, and it draws again only when a role it shows changes (not on
// a selection change: the band behind it shows that). The thumbnail, the band, the buttons and the
// rename field stay items of their own over and under it.
//
// Where the name line and the badge landed is published (`nameX`, `nameLineY`, `badgeRect`) so the
// rename field and the badge's tooltip sit where the picture shows them. Main thread; paints while
// the scene graph syncs. A row outside the model draws nothing.
class FileRowPainter : public PaintedImageItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qm::FolderListModel* rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int rowIndex READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(qm::RowColumns* columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(QVariantMap metrics READ metrics WRITE setMetrics NOTIFY metricsChanged)
    // The number in the leading slot (hidden while the open or play button or the bars stand there).
    Q_PROPERTY(bool numberShown READ numberShown WRITE setNumberShown NOTIFY stateChanged)
    // The row the player holds: its number in the accent ink.
    Q_PROPERTY(bool current READ current WRITE setCurrent NOTIFY stateChanged)
    // While renaming, the name line is left to the field, `editorHeight` high.
    Q_PROPERTY(bool renaming READ renaming WRITE setRenaming NOTIFY stateChanged)
    Q_PROPERTY(double editorHeight READ editorHeight WRITE setEditorHeight NOTIFY stateChanged)
    Q_PROPERTY(double nameX READ nameX NOTIFY placesChanged)
    Q_PROPERTY(double nameWidth READ nameWidth NOTIFY placesChanged)
    Q_PROPERTY(double nameLineY READ nameLineY NOTIFY placesChanged)
    Q_PROPERTY(QRectF badgeRect READ badgeRect NOTIFY placesChanged)

public:
    explicit FileRowPainter(QQuickItem* parent = nullptr);

    FolderListModel* rows() const { return m_rows; }
    void setRows(FolderListModel* rows);
    int row() const { return m_row; }
    void setRow(int row);
    RowColumns* columns() const { return m_columns; }
    void setColumns(RowColumns* columns);
    QVariantMap metrics() const { return m_metrics; }
    void setMetrics(const QVariantMap& metrics);
    bool numberShown() const { return m_numberShown; }
    void setNumberShown(bool shown);
    bool current() const { return m_current; }
    void setCurrent(bool current);
    bool renaming() const { return m_renaming; }
    void setRenaming(bool renaming);
    double editorHeight() const { return m_editorHeight; }
    void setEditorHeight(double height);

    double nameX() const { return m_nameX; }
    double nameWidth() const { return m_nameWidth; }
    double nameLineY() const { return m_nameLineY; }
    QRectF badgeRect() const { return m_badgeRect; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void rowsChanged();
    void rowChanged();
    void columnsChanged();
    void metricsChanged();
    void stateChanged();
    void placesChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Metrics {
        double thumbSide = 36, thumbGap = 10, lineGap = 1, nameSize = 13, subtitleSize = 11, cellSize = 11.5;
    };
    void rowsTouched(int first, int last, const QList<int>& roles);
    void place();   // the name line and badge for the present row, size and metrics
    template <typename T> void assign(T& field, const T& value, void (FileRowPainter::*changed)());

    QPointer<FolderListModel> m_rows;
    QList<QMetaObject::Connection> m_rowConnections;
    int m_row = -1;
    QPointer<RowColumns> m_columns;
    QMetaObject::Connection m_columnsConnection;
    QVariantMap m_metrics;
    Metrics m_m;
    bool m_numberShown = true;
    bool m_current = false;
    bool m_renaming = false;
    double m_editorHeight = 0;
    double m_nameX = 0, m_nameWidth = 0, m_nameLineY = 0;
    QRectF m_badgeRect;
};

} // namespace qm
