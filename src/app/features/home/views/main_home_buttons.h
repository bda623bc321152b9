#pragma once

#include <QWidget>

namespace corvela {

class FullWidthButton;

// "Create new order" for the roles that write orders; nothing for the others.
class MainHomeButtons : public QWidget {
    Q_OBJECT
public:
    explicit MainHomeButtons(QWidget *parent = nullptr);
    // Follows the session's role.
    void rebuild();
    FullWidthButton *createButton() const { return create_; }

private:
    FullWidthButton *create_;
};

} // namespace corvela
