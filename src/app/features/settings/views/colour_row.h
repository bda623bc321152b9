#pragma once

#include <QAbstractButton>

namespace corvela {

// One colour of a custom palette: its name, what it colours and its code, and a swatch.
class ColourRow : public QAbstractButton {
    Q_OBJECT
public:
    ColourRow(const QString &name, const QString &purpose, QWidget *parent = nullptr);

    QString name() const { return name_; }
    QString hex() const { return hex_; }
    void setHex(const QString &hex);
    QSize sizeHint() const override { return {200, 64}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    QString purpose_;
    QString hex_;
};

} // namespace corvela
