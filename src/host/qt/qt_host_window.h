#pragma once

#include "host_main.h"
#include "qt/qt_engine.h"

#include <QPointer>

#include <memory>

class QMainWindow;

namespace corvela {

// The main window on Linux: the same steps as the Windows window, with Qt doing the DPI
// scaling. Hidden until the engine's first frame.
class QtHostWindow final : public HostWindow {
public:
    inline static constexpr LogicalSize kMinimumSize{1000, 640};
    // With --phone on the command line: no minimum, this size.
    inline static constexpr LogicalSize kPhoneSize{390, 844};

    QtHostWindow(QString baseFolder, EngineProject project);
    ~QtHostWindow() override;

    bool create(const std::u16string &title, LogicalPoint origin, LogicalSize size) override;
    void setQuitOnClose(bool quitOnClose) override;

    QMainWindow *window() const { return window_.get(); }
    QtEngine &engine() { return engine_; }

private:
    EngineProject project_;
    QtEngine engine_;
    std::unique_ptr<QMainWindow> window_;
};

} // namespace corvela
