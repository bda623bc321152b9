#pragma once

#include "desktop/desktop_theme.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

namespace corvela::test {

// A shown 900 x 640 window under the desktop theme of a palette ("forest" unless told).
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override { makeWindow(ShopAppearance::defaultAppearance()); }

    void makeWindow(const ShopAppearance &appearance, QSize size = {900, 640}) {
        window_ = std::make_unique<QWidget>();
        desktopTheme(appearance).applyTo(window_.get());
        window_->setAutoFillBackground(true);
        window_->resize(size);
    }

    void show() {
        window_->show();
        window_->activateWindow();
    }

    std::unique_ptr<QWidget> window_;
};

} // namespace corvela::test
