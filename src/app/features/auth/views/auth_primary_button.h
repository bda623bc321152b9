#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QColor>

namespace corvela::auth {

// The full-width, 56 high button of the sign-in and sign-up screens, filled with the
// action colour. While busy it has no action, fades to half strength and shows a small
// spinner in place of its label.
class AuthPrimaryButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AuthPrimaryButton(const QString &label, QWidget *parent = nullptr);

    bool busy() const { return busy_; }
    void setBusy(bool busy);
    // A Material Icons glyph before the label; 0 for none.
    void setGlyph(char16_t glyph);
    char16_t glyphCode() const { return glyph_; }
    // Another fill than the action colour; an invalid colour goes back to it.
    void setFill(QColor fill);
    QColor fill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateSpinner();

    bool busy_ = false;
    char16_t glyph_ = 0;
    QColor fill_;
    QBasicTimer spin_;
    int angle_ = 0;
};

} // namespace corvela::auth
