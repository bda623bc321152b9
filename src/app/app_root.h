#pragma once

#include <QWidget>

namespace corvela {

// The interface root: the desktop root, or the phone root on narrow windows of
// platforms other than Windows. Switching builds a fresh root. Nothing is built before
// the root is shown in its window, whose width decides.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QWidget *parent = nullptr);

    // "desktop" or "phone" for a window of this logical width.
    static QString chooseRoot(int windowWidth);
    QString currentKey() const { return currentKey_; }
    QWidget *currentRoot() const { return current_; }

    static constexpr int kPhoneMaxWidth = 720;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QString currentKey_;
    QWidget *current_ = nullptr;
};

} // namespace corvela
