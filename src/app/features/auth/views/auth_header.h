#pragma once

#include <QWidget>

class QLabel;

namespace corvela::auth {

// The top of the sign-in and sign-up screens: the brand row when asked for, then the
// title and the subtitle, left-aligned.
class AuthHeader : public QWidget {
    Q_OBJECT
public:
    AuthHeader(const QString &title, const QString &subtitle, bool showBrand, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    // Null without the brand row.
    QWidget *brandRow() const { return brand_; }

private:
    QWidget *brand_ = nullptr;
    QLabel *title_;
    QLabel *subtitle_;
};

} // namespace corvela::auth
