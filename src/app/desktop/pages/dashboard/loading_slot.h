#pragma once

#include <QStackedWidget>

namespace corvela::desk {

// Shows a shimmering box `height` high in place of its content while loading.
class LoadingSlot : public QStackedWidget {
    Q_OBJECT
public:
    LoadingSlot(QWidget *content, int height, QWidget *parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return currentIndex() == 0; }
    QWidget *content() const { return widget(1); }
};

} // namespace corvela::desk
