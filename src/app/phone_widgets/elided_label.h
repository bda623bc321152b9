#pragma once

#include <QWidget>

namespace corvela {

// Text on at most `maxLines` lines, the last one cut with an ellipsis when it does not
// fit the width it is given.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return text_; }
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);
    // The lines as drawn at the current width.
    QStringList shownLines() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString text_;
    int maxLines_;
    QColor color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace corvela
