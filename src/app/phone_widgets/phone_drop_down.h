#pragma once

#include <QComboBox>

namespace corvela {

// A drop-down field in the phone's field style; its list opens in the same colours.
class PhoneDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit PhoneDropDown(const QStringList &items = {}, QWidget *parent = nullptr);
    // The open list's outline: it must read as the list's edge on a white card too.
    static const QColor kListOutline;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvela
