/*
 * Wraps and unwraps the key with DPAPI under the current Windows user, both directions going
 * through one helper that differs only in the call it makes.
 */
#ifdef _WIN32

#include "core/network/key_protection.h"

#include <windows.h>
#include <dpapi.h>

namespace corvela::key_protection {

namespace {
std::optional<QByteArray> run(const QByteArray &in, bool encrypt) {
    DATA_BLOB input{DWORD(in.size()), reinterpret_cast<BYTE *>(const_cast<char *>(in.constData()))};
    DATA_BLOB output{0, nullptr};
    // With UI forbidden, a case that would need a prompt fails instead of blocking.
    const BOOL ok = encrypt ? CryptProtectData(&input, L"Corvela", nullptr, nullptr, nullptr,
                                               CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok) return std::nullopt;
    QByteArray result(reinterpret_cast<const char *>(output.pbData), int(output.cbData));
    // DPAPI allocated this buffer, so it is copied first, then wiped, then released with
    // LocalFree.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return result;
}
} // namespace

std::optional<QByteArray> protect(const QByteArray &key) { return run(key, true); }

std::optional<QByteArray> unprotect(const QByteArray &stored) { return run(stored, false); }

} // namespace corvela::key_protection

#endif
