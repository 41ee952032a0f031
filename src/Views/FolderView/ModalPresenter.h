#pragma once

// Announces a sheet or window of a view in the ModalGate (QML type `ModalPresenter`): while
// `presented` is true its `name` is in the gate, tied to the window that holds this item, so the
// name is withdrawn when `presented` turns false, when this item goes away, and when that window is
// hidden or closed. Main thread.

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

class ModalPresenter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)

public:
    explicit ModalPresenter(QQuickItem* parent = nullptr);
    ~ModalPresenter() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    bool presented() const { return m_presented; }
    void setPresented(bool presented);

Q_SIGNALS:
    void nameChanged();
    void presentedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void sync();

    QString m_name;
    bool m_presented = false;
    QString m_announced; // the name now in the gate on our behalf
    QPointer<QQuickWindow> m_window;
};

} // namespace qm
