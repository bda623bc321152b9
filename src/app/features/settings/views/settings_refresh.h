#pragma once

namespace corvela {

// Starts a pull of the server's shop profile for a settings screen and does not wait:
// a stored profile reaches the screen through the data revision. Server and connection
// errors are dropped; the device's profile stays on screen.
void refreshShopProfileQuietly();

} // namespace corvela
