#pragma once

// The one edit state of the dashboard grid, shared by the grid, its tiles and the top bar: edit mode,
// the carried or resized piece, the carried tile's travel and tilt. It outlives every grid; the
// editing operations return the last four fields to their rest values on every drop, resize end and
// cancel. Assigning a field its current value notifies nobody. Main thread.

#include <QObject>
#include <QPointF>
#include <QString>

namespace qm {

class DashboardEdit : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEditing READ isEditing WRITE setEditing NOTIFY isEditingChanged)
    Q_PROPERTY(QString dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QPointF dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(double tilt READ tilt NOTIFY tiltChanged)
    Q_PROPERTY(QString resizing READ resizing NOTIFY resizingChanged)
public:
    static DashboardEdit& shared();

    bool isEditing() const { return m_editing; }
    void setEditing(bool on);
    QString dragging() const { return m_dragging; }
    void setDragging(const QString& key);
    QPointF dragOffset() const { return m_dragOffset; }
    void setDragOffset(QPointF offset);
    double tilt() const { return m_tilt; }
    void setTilt(double tilt);
    QString resizing() const { return m_resizing; }
    void setResizing(const QString& key);

Q_SIGNALS:
    void isEditingChanged();
    void draggingChanged();
    void dragOffsetChanged();
    void tiltChanged();
    void resizingChanged();

private:
    bool m_editing = false;
    QString m_dragging;
    QPointF m_dragOffset;
    double m_tilt = 0;
    QString m_resizing;
};

} // namespace qm
