#pragma once

#include <QAbstractButton>

namespace corvela {

// One choice of a list: a radio mark in the primary colour, the title and an optional
// grey subtitle. Rows with the same parent exclude each other.
class RadioRow : public QAbstractButton {
    Q_OBJECT
public:
    RadioRow(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // A subtitle wider than the row wraps onto more lines.
    bool hasHeightForWidth() const override { return !subtitle_.isEmpty(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString subtitle_;
};

} // namespace corvela
