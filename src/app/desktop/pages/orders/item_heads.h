#pragma once

#include <QWidget>

class QGridLayout;

namespace corvela::desk {

// The column heads above the item lines of the new-order form.
class ItemHeads : public QWidget {
    Q_OBJECT
public:
    explicit ItemHeads(QWidget *parent = nullptr);
    // Narrow lines have no services column: the item head takes its width.
    void setNarrow(bool narrow);

private:
    QGridLayout *grid_;
    QWidget *item_;
    QWidget *services_;
};

} // namespace corvela::desk
