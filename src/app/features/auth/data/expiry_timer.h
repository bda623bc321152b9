#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace corvela {

// The one-shot timer that ends a session at its token's expiry; tests put a fake in its
// place and fire it themselves.
class ExpiryTimer {
public:
    virtual ~ExpiryTimer() = default;
    // Replaces any pending shot.
    virtual void start(std::chrono::milliseconds left, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class QtExpiryTimer : public ExpiryTimer {
public:
    QtExpiryTimer();
    void start(std::chrono::milliseconds left, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override;

private:
    void armNext();

    QTimer timer_;
    std::chrono::milliseconds remaining_{0};
    std::function<void()> fire_;
};

} // namespace corvela
