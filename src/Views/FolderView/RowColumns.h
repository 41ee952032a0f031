#pragma once

// The column model for the views (QML type `RowColumns`): one object per list, owned by the pane,
// read by the column header and by every row so their slots coincide. Give it the list area's width
// (`availableWidth`, which picks the width class), the width of a row's content (`rowWidth`) and the
// hidden raw values (`hidden`, normally AppSettings.hiddenListColumns); read the slot frames
// (`leading`, `name`, `kind`, ... each {x, width, visible, alignment}). Main thread.

#include "Core/FolderView/RowLayout.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qm {

class SlotFrameValue {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(int alignment MEMBER alignment)
    Q_PROPERTY(QString name MEMBER name)
public:
    double x = 0;
    double width = 0;
    bool visible = false;
    int alignment = Qt::AlignHCenter;
    QString name;
    bool operator==(const SlotFrameValue&) const = default;
};

class RowColumns : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(double rowWidth READ rowWidth WRITE setRowWidth NOTIFY framesChanged)
    Q_PROPERTY(QStringList hidden READ hidden WRITE setHidden NOTIFY framesChanged)
    // 0 compact, 1 medium, 2 full; written only when the width class changes.
    Q_PROPERTY(int layout READ layoutValue NOTIFY layoutChanged)
    Q_PROPERTY(qm::SlotFrameValue leading READ leading NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue name READ name NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue kind READ kind NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue size READ size NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue added READ added NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue modified READ modified NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue bpm READ bpm NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue duration READ duration NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue heart READ heart NOTIFY framesChanged)
    Q_PROPERTY(qm::SlotFrameValue menu READ menu NOTIFY framesChanged)
    // The present slots in order (header titles iterate these).
    Q_PROPERTY(QVariantList slots READ slotList NOTIFY framesChanged)

public:
    explicit RowColumns(QObject* parent = nullptr);

    double availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(double width);
    double rowWidth() const { return m_rowWidth; }
    void setRowWidth(double width);
    const QStringList& hidden() const { return m_hidden; }
    void setHidden(const QStringList& hidden);
    RowLayout rowLayout() const { return m_layout; }
    int layoutValue() const { return int(m_layout); }

    SlotFrameValue frame(RowSlot slot) const { return m_frames[int(slot)]; }
    SlotFrameValue leading() const { return frame(RowSlot::leading); }
    SlotFrameValue name() const { return frame(RowSlot::name); }
    SlotFrameValue kind() const { return frame(RowSlot::kind); }
    SlotFrameValue size() const { return frame(RowSlot::size); }
    SlotFrameValue added() const { return frame(RowSlot::added); }
    SlotFrameValue modified() const { return frame(RowSlot::modified); }
    SlotFrameValue bpm() const { return frame(RowSlot::bpm); }
    SlotFrameValue duration() const { return frame(RowSlot::duration); }
    SlotFrameValue heart() const { return frame(RowSlot::heart); }
    SlotFrameValue menu() const { return frame(RowSlot::menu); }
    QVariantList slotList() const;

    // Every column a user can hide: [{raw, title}] in table order (for a "Columns" menu).
    Q_INVOKABLE QVariantList columns() const;
    Q_INVOKABLE QString columnTitle(const QString& raw) const;

Q_SIGNALS:
    void layoutChanged();
    void framesChanged();

private:
    void recompute();

    double m_availableWidth = 0;
    double m_rowWidth = 0;
    QStringList m_hidden;
    RowLayout m_layout = RowLayouts::initial;
    SlotFrameValue m_frames[10];
};

} // namespace qm
