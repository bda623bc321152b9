#pragma once

#include <QPushButton>

class QVariantAnimation;

namespace corvela::desk {

// A filled button that shows a turning progress ring in place of its text while busy;
// it takes no clicks meanwhile and keeps its width.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &text, QWidget *parent = nullptr);
    // Shows the text as written, "&" included (hides QAbstractButton's, which would take
    // it as a mnemonic).
    void setText(const QString &text);
    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool busy_ = false;
    qreal angle_ = 0;
    QVariantAnimation *spin_;
};

} // namespace corvela::desk
