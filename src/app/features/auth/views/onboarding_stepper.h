#pragma once

#include <QWidget>

namespace corvela::auth {

// The four sign-up steps, in order; a step's position is its number less one.
enum class OnboardingStep { account, business, team, done };

// A row of four pills, one per step, that shows where the sign-up stands: a tick on the
// steps behind, the current one filled with the panel colour.
class OnboardingStepper : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStepper(OnboardingStep current, QWidget *parent = nullptr);

    static QString caption(int position);
    // "✓" for a step behind the current one, else the step's number.
    QString marker(int position) const;
    int currentPosition() const { return int(current_); }
    QSize sizeHint() const override { return {320, kHeight}; }
    QSize minimumSizeHint() const override { return {200, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kHeight = 58;
    static constexpr int kGap = 6;
    OnboardingStep current_;
};

} // namespace corvela::auth
