#pragma once
// The developer window's access code. The settings hold only a salted hash of it
// (PBKDF2-HMAC-SHA256, `kRounds` rounds, hex; tools/devtools/access_code.py makes the pair),
// so the code itself is never in the build, a file or the log. A code is compared with the
// hash in constant time. Three wrong codes lock the window for `kFirstLockSeconds`, each later
// lock twice as long as the one before, up to `kLongestLockSeconds`; a right code ends it.
#include <string>

namespace framework {

class AccessCode {
public:
    static constexpr int kRounds = 100000;
    static constexpr int kFreeTries = 3;
    static constexpr float kFirstLockSeconds = 30;
    static constexpr float kLongestLockSeconds = 3600;

    // The hash of `code` with the salt (hex); empty when the salt is no hex.
    static std::string Hash(const std::string& code, const std::string& saltHex);
    // False for a missing or damaged setting, whatever the code.
    static bool Matches(const std::string& code, const std::string& saltHex, const std::string& hashHex);
    // 16 random bytes as hex.
    static std::string NewSalt();

    // The lock, in real seconds of this run (a restart asks again from the start).
    static bool IsLocked();
    static float SecondsLeft();
    // Counts a wrong code; true when it locked the window.
    static bool Failed();
    static void Succeeded();
    static int failures();
};

}  // namespace framework
