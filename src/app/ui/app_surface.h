#pragma once

#include <QWidget>

#include <memory>

namespace corvela {

// Where the running application's root is shown (the host's main window, or a test's).
class AppSurface {
public:
    virtual ~AppSurface() = default;
    // Replaces the root that is shown; the surface takes ownership.
    virtual void show(std::unique_ptr<QWidget> root) = 0;
};

} // namespace corvela
