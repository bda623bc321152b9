#pragma once

#include <QAbstractButton>
#include <QStringList>

namespace corvela::desk {

// One preset palette to pick: its three colours as dots over its label, on a card that
// shows whether the shop uses it now.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    // colours: primary, secondary and highlight as "#RRGGBB".
    ColourSwatch(const QString &label, const QStringList &colours, QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList colours_;
    bool selected_ = false;
};

} // namespace corvela::desk
