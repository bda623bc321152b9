#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace corvela {

// A labelled text field with its message under it: a grey hint, or an error in red
// with a red border around the field.
class PhoneTextField : public QWidget {
    Q_OBJECT
public:
    PhoneTextField(const QString &label, QWidget *parent = nullptr, const QString &hint = {});

    QLineEdit *edit() const { return edit_; }
    QString text() const;
    void setHelper(const QString &text);
    void setError(const std::optional<QString> &error);
    std::optional<QString> error() const { return error_; }
    QString message() const;

private:
    void restyle();
    QLabel *label_;
    QLineEdit *edit_;
    QLabel *message_;
    QString helper_;
    std::optional<QString> error_;
};

} // namespace corvela
