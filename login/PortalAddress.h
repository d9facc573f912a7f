#pragma once

// The portal address as the login hands it to the browser: the reply copied into the
// application's fixed buffer, with its version parameter set to the client's version.
namespace PortalAddress {

inline constexpr int kClientVersion = 430;
// The application's portal address buffer: at most 499 bytes and a terminator.
inline constexpr int kPortalUrlSize = 500;

// Sets the value of the first query parameter named exactly "ver" to kClientVersion and keeps
// the rest of the address as it was; "ver" without "=" becomes "ver=430". Keeping what follows
// the value is deliberate: ending the address right after the version would drop the portal's
// parameters after "ver" and its fragment. Returns false, with
// the address unchanged, when there is no such parameter (the query is what follows the first
// "?" up to a "#") or when the rewritten address would not fit in kPortalUrlSize - 1 bytes.
// The address is a terminated string within the buffer.
bool setClientVersion(char (&address)[kPortalUrlSize]);

// The reply as the buffer takes it: cut to kPortalUrlSize - 1 bytes and terminated, then
// setClientVersion. Returns what that returned.
bool fromReply(const char *reply, char (&address)[kPortalUrlSize]);

} // namespace PortalAddress
