#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QPushButton;

namespace corvela::desk {

// A row of pill-shaped toggle buttons of which exactly one is checked.
class PillToggleGroup : public QWidget {
    Q_OBJECT
public:
    explicit PillToggleGroup(const QStringList &labels, int current = 0, QWidget *parent = nullptr);
    int currentIndex() const;
    void setCurrentIndex(int index);
    QPushButton *button(int index) const;
    // Relabels in place (counts in the labels, say) without touching the choice.
    void setLabels(const QStringList &labels);

signals:
    void currentChanged(int index);

private:
    QButtonGroup *group_;
};

} // namespace corvela::desk
