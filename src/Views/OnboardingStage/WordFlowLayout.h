#pragma once

#include "Core/OnboardingStage/WordFlow.h"

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qm {

// Lays its visible children out in rows like text (WordFlow), each at its implicit size: `spacing`
// between the words of a row, `lineSpacing` between rows, rows centred or starting at the leading
// edge. Its implicit size is what the words take within `maxWidth`; the rows break at its width.
// Children are laid out again when one comes, goes or changes its implicit size. GUI thread.
class WordFlowLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY flowChanged)
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY flowChanged)
    Q_PROPERTY(bool centered READ centered WRITE setCentered NOTIFY flowChanged)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY flowChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY laidOut)
public:
    explicit WordFlowLayout(QQuickItem* parent = nullptr);

    double spacing() const { return m_flow.spacing; }
    void setSpacing(double v);
    double lineSpacing() const { return m_flow.lineSpacing; }
    void setLineSpacing(double v);
    bool centered() const { return m_flow.centered; }
    void setCentered(bool v);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double v);
    int rowCount() const { return m_rowCount; }

Q_SIGNALS:
    void flowChanged();
    void laidOut();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QList<QQuickItem*> words() const;
    WordFlow m_flow;
    double m_maxWidth = WordFlow::unlimited;
    int m_rowCount = 0;
};

} // namespace qm
