#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace corvela {

class SubAppBar;

// The frame of every settings sub-screen: the inner-screen bar with its back button
// (no bell, no actions) over the body, on the palette's background.
class SettingsScaffold : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScaffold(const QString &title, QWidget *body = nullptr, QWidget *parent = nullptr);

    SubAppBar *appBar() const { return bar_; }
    QWidget *body() const { return body_; }
    // Replaces the body (the old one goes).
    void setBody(QWidget *body);
    // Makes the body a scrolling column of at most maxWidth, centred, and returns the
    // column's layout for the screen to fill.
    QVBoxLayout *scrollingBody(const QString &name, int maxWidth = 640, int spacing = 16);
    QScrollArea *scrollArea() const { return scroll_; }

private:
    SubAppBar *bar_;
    QVBoxLayout *layout_;
    QWidget *body_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};

} // namespace corvela
