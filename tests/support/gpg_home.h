#pragma once
// A throw-away GnuPG home for tests that run the real gpg: a directory of
// its own (GNUPGHOME points at it while the object lives), keys made in it
// without a pass phrase, and gpg run in it for the checks. The agent it
// started is ended with it.

#include <filesystem>
#include <memory>
#include <string>

#include "support/scoped_state.h"
#include "support/test_paths.h"

namespace quillon::testing {

// True when a gpg program is on the PATH.
bool gpgAvailable();

class GpgHome {
public:
    GpgHome();
    ~GpgHome();
    GpgHome(const GpgHome&) = delete;
    GpgHome& operator=(const GpgHome&) = delete;

    const std::filesystem::path& path() const { return dir_.path(); }
    // Makes a signing and encryption key pair for "name <email>" (a fast
    // curve, no pass phrase); false when gpg failed.
    bool makeKey(const std::string& name, const std::string& email);
    // Runs gpg in this home with the words given (already shell-quoted
    // where needed) and gives back its exit status; its output (stdout and
    // stderr) goes to output when given.
    int gpg(const std::string& words, std::string* output = nullptr) const;
    // The armoured public key block of an identity.
    std::string exportKey(const std::string& identity) const;
    // True when the key ring holds a key for the identity.
    bool hasKey(const std::string& identity) const;

private:
    TempDir dir_;
    std::unique_ptr<ScopedEnv> env_;
};

}  // namespace quillon::testing
