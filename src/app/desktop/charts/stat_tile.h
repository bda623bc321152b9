#pragma once

#include "desktop/controls/card.h"

class QLabel;

namespace corvela::desk {

// A tile with one key figure: icon and label in capitals, the value large, a caption.
// Highlighted tiles sit on the shop's panel colour with white text.
class StatTile : public Card {
    Q_OBJECT
public:
    StatTile(const QString &label, const QString &value, const QString &caption, char16_t icon, bool highlighted,
             QWidget *parent = nullptr);
    QLabel *valueLabel() const { return value_; }
    QString value() const;
    QString caption() const;
    // Pages update their tiles in place when their figures change.
    void setValue(const QString &value);
    void setCaption(const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyColours();
    bool highlighted_;
    QLabel *icon_, *label_, *value_, *caption_;
};

} // namespace corvela::desk
