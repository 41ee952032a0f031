#pragma once

// Tells a drop target that the program's drag has ended, wherever it ended (QML type
// `DragEndWatch`, signal `ended`), so that a highlight never outlives the drag. It observes the
// drag session's end notification for as long as it exists. Main thread.

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qm {

class DragEndWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit DragEndWatch(QObject* parent = nullptr);
    ~DragEndWatch() override;

Q_SIGNALS:
    void ended();

private:
    int m_token = -1;
};

} // namespace qm
