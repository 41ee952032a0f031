#include "PanelRoom.h"

#include "Core/Settings/AppSettings.h"
#include "Core/Stores/ControlPanelStore.h"

namespace qm {

PanelRoom::PanelRoom(QObject* parent)
    : QObject(parent)
{
    // Whoever opens the panel while it is dropped (a toggle, the menu, the palette) takes it over.
    connect(&ControlPanelStore::shared(), &ControlPanelStore::isOpenChanged, this, [this] {
        if (ControlPanelStore::shared().isOpen())
            setDropped(false);
    });
    // So does whoever hides it meanwhile (the View menu on the dropped panel): it stays hidden.
    connect(&AppSettings::shared(), &AppSettings::showInspectorByDefaultChanged, this, [this] {
        if (!AppSettings::shared().showInspectorByDefault())
            setDropped(false);
    });
}

void PanelRoom::setRoom(bool room)
{
    if (room == m_room)
        return;
    m_room = room;
    Q_EMIT roomChanged();
    ControlPanelStore& panel = ControlPanelStore::shared();
    if (!room && panel.isOpen()) {
        panel.setOpen(false);
        setDropped(true);
    } else if (room && m_dropped) {
        setDropped(false);
        panel.setOpen(true);
    }
}

void PanelRoom::setDropped(bool dropped)
{
    if (dropped == m_dropped)
        return;
    m_dropped = dropped;
    Q_EMIT droppedChanged();
}

} // namespace qm

#include "moc_PanelRoom.cpp"
