#pragma once

namespace corvela {

// How many tasks handed to fireAndForget are still running. Nothing in the application
// waits on it; a test does before it ends, so that no such task outlives what it uses.
int forgottenTasksRunning();

} // namespace corvela
