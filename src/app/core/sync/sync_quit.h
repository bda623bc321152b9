#pragma once

namespace corvela {

// On quit: the request the sync engine has in flight is cancelled, and any other the
// drain under way still makes before it ends. The row stays queued and goes again, under
// its key, on the next start; the HTTP limits no longer hold the end up. A request
// without a key that went out gets its answer for a short grace; cut off after that, its
// row stays, and its next attempt first asks the server what of it arrived.
void cancelSyncRequests();

} // namespace corvela
