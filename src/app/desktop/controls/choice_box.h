#pragma once

#include <QComboBox>

namespace corvela::desk {

// A combo box that shows it opens a list: the theme's style sheet hides the platform
// arrow, so a chevron is drawn in the space it keeps for the drop-down.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvela::desk
