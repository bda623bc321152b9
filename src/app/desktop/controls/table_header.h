#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace corvela::desk {

// The 40 px header of a table: labels in capitals, the sort chevron, and one "Sort by"
// button over every sortable column.
class TableHeader : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString label;
        bool sortable = false;
        bool numeric = false;
    };
    static constexpr int kHeight = 40;

    explicit TableHeader(QWidget *parent = nullptr);

    void setColumns(std::vector<Column> columns);
    void setSort(std::optional<int> column, bool ascending);
    void setColumnRects(std::vector<QRect> rects);
    QAbstractButton *sortButton(int column) const;
    // The width a column's label needs, with the sort chevron and padding.
    int labelWidth(int column) const;

signals:
    void sortRequested(int column);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Column> columns_;
    std::vector<QRect> rects_;
    std::vector<QAbstractButton *> buttons_;
    std::optional<int> sort_;
    bool ascending_ = true;
};

} // namespace corvela::desk
