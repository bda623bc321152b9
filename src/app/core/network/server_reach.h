#pragma once

namespace corvela {

// Whether the latest request of any client ended without reaching the server (no
// connection, a time-out); any answer from the server, a refusal too, clears it.
bool serverOutOfReach();
void forgetServerReachForTesting();

} // namespace corvela
