#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;

namespace corvela::desk {

struct BarItem {
    QString label;
    double value = 0;
    QColor color;
};

// Rows of label, proportional bar on a rounded track, and value with even-width digits.
class LabeledBars : public QWidget {
    Q_OBJECT
public:
    LabeledBars(std::vector<BarItem> items, std::function<QString(double)> format = {}, QWidget *parent = nullptr);
    // Replaces the rows (a page's figures changed).
    void setItems(std::vector<BarItem> items);
    // The value texts in order, as shown.
    QStringList valueTexts() const;
    // The fraction of its track each bar fills, in order.
    std::vector<double> fractions() const;

private:
    std::vector<BarItem> items_;
    std::function<QString(double)> format_;
    QGridLayout *grid_;
};

} // namespace corvela::desk
