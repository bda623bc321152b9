/*
 * Swaps the identifier source of DriftCustomersRepository for a scripted one while a ScriptedIds
 * object lives, and puts the previous source back when it is destroyed. Nested objects must
 * therefore end in reverse order of their making.
 */
#pragma once

#include "features/orders/data/drift_customers_repository.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace corvela::test {

// Hands out the given identifiers in turn, then fresh ones; counts what it handed out.
class ScriptedIds {
public:
    explicit ScriptedIds(QStringList script) : state_(std::make_shared<State>()) {
        state_->script = std::move(script);
        previous_ = DriftCustomersRepository::setIdSourceForTesting([state = state_] {
            ++state->drawn;
            // The counter includes scripted draws: after a script of two, the third draw gives
            // CUS-F0000003.
            return state->script.isEmpty() ? QStringLiteral("CUS-F%1").arg(state->drawn, 7, 10, QLatin1Char('0'))
                                           : state->script.takeFirst();
        });
    }
    ~ScriptedIds() { DriftCustomersRepository::setIdSourceForTesting(std::move(previous_)); }
    ScriptedIds(const ScriptedIds &) = delete;
    ScriptedIds &operator=(const ScriptedIds &) = delete;
    int drawn() const { return state_->drawn; }

private:
    struct State {
        QStringList script;
        int drawn = 0;
    };
    // Shared with the installed source, which holds its own reference.
    std::shared_ptr<State> state_;
    DriftCustomersRepository::IdSource previous_;
};

} // namespace corvela::test
