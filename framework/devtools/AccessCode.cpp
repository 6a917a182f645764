/*
 * Hashes and checks an access code, and slows down guessing with locks that grow longer. Matches
 * derives a hash from the typed code and the stored salt and compares it with the stored hash. It
 * neither looks at the lock nor counts, so the caller has to ask IsLocked first and report the
 * outcome through Failed or Succeeded. Those share one LockState, which exists with or without the
 * developer tools.
 */
#include "framework/devtools/AccessCode.h"

#if ZB_DEVTOOLS
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

#include <algorithm>
#include <vector>

#include "engine/core/Statics.h"
#include "engine/core/Time.h"

namespace framework {

namespace {

struct LockState {
    int failures = 0;  // wrong codes since the last lock or right code
    int locks = 0;     // locks since the last right code
    double lockedUntil = 0;
};
engine::Static<LockState> g_lock;

// Takes both letter cases: "a3" and "A3" give 10 * 16 + 3 = 163. After a false result `out` may
// hold old or partial bytes, so use it only on true.
[[maybe_unused]] bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.empty() || hex.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (char c : {hex[i], hex[i + 1]}) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

[[maybe_unused]] std::string ToHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

double Now() {
    return engine::Time::unscaledTimeAsDouble();
}

}  // namespace

#if ZB_DEVTOOLS

std::string AccessCode::Hash(const std::string& code, const std::string& saltHex) {
    std::vector<unsigned char> salt;
    if (!FromHex(saltHex, salt)) return "";
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(code.data(), static_cast<int>(code.size()), salt.data(),
                          static_cast<int>(salt.size()), kRounds, EVP_sha256(), sizeof out, out) != 1)
        return "";
    return ToHex(out, sizeof out);
}

// Compares bytes, not text, so the letter case of the stored hash does not matter. When Hash
// fails, its empty result is refused by FromHex and counts as no match.
bool AccessCode::Matches(const std::string& code, const std::string& saltHex, const std::string& hashHex) {
    std::vector<unsigned char> want;
    if (!FromHex(hashHex, want) || want.size() != 32) return false;
    std::string got = Hash(code, saltHex);
    std::vector<unsigned char> have;
    if (!FromHex(got, have) || have.size() != want.size()) return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ; it needs equal lengths, checked
    // above.
    return CRYPTO_memcmp(have.data(), want.data(), want.size()) == 0;
}

std::string AccessCode::NewSalt() {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1) return "";
    return ToHex(salt, sizeof salt);
}

#else

// A build without the developer tools has no window to open.
std::string AccessCode::Hash(const std::string&, const std::string&) {
    return "";
}
bool AccessCode::Matches(const std::string&, const std::string&, const std::string&) {
    return false;
}
std::string AccessCode::NewSalt() {
    return "";
}

#endif

bool AccessCode::IsLocked() {
    return Now() < g_lock->lockedUntil;
}

float AccessCode::SecondsLeft() {
    return static_cast<float>(std::max(0.0, g_lock->lockedUntil - Now()));
}

// Returns true only on the call that starts a lock. The count then restarts, so each further lock
// again takes kFreeTries failures.
bool AccessCode::Failed() {
    LockState& s = *g_lock;
    if (++s.failures < kFreeTries) return false;
    s.failures = 0;
    float seconds = kFirstLockSeconds;
    // Doubles once per earlier lock: the first lasts kFirstLockSeconds, the third four times that,
    // up to the cap. Stopping at the cap also keeps the float from growing without bound.
    for (int i = 0; i < s.locks && seconds < kLongestLockSeconds; ++i)
        seconds *= 2;
    ++s.locks;
    s.lockedUntil = Now() + std::min(seconds, kLongestLockSeconds);
    return true;
}

void AccessCode::Succeeded() {
    *g_lock = LockState{};
}

int AccessCode::failures() {
    return g_lock->failures;
}

}  // namespace framework
