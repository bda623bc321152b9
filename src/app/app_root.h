#pragma once

#include <QWidget>

namespace corvela {

// The interface root: the desktop root, or the phone root on narrow windows of
// platforms other than Windows. The first root is built once the window has its size,
// so no root is built only to be thrown away; switching builds a fresh root.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QWidget *parent = nullptr);

    // "desktop" or "phone" for a window of this logical width.
    static QString chooseRoot(int windowWidth);
    QString currentKey() const { return currentKey_; }
    QWidget *currentRoot() const { return current_; }

    // How many roots were built (tests).
    int builtRoots() const { return built_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    QString currentKey_;
    QWidget *current_ = nullptr;
    int built_ = 0;
};

} // namespace corvela
