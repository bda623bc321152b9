#pragma once

#include <QLabel>

namespace corvela::desk {

// One line of text that cuts itself with an ellipsis at whatever width it gets.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setFullText(const QString &text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString full_;
};

} // namespace corvela::desk
