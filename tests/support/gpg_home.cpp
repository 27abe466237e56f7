/*
 * Drives the real gpg through the shell inside a private temporary home. The constructor readies
 * the directory and then points GNUPGHOME at it. Making, exporting and finding keys all go through
 * gpg(), which builds the command line, and they take exit status 0 as success. Words that may
 * hold spaces or shell characters must be quoted before they reach gpg().
 */
#include "support/gpg_home.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "support/tmux_session.h"

namespace quillon::testing {

namespace fs = std::filesystem;

bool gpgAvailable() { return !commandOutput("command -v gpg").empty(); }

GpgHome::GpgHome() {
    fs::permissions(dir_.path(), fs::perms::owner_all, fs::perm_options::replace);
    // Keys are looked up in the ring only, never on the network.
    writeFile(dir_.path() / "gpg.conf", "auto-key-locate local\nno-auto-key-retrieve\n");
    env_ = std::make_unique<ScopedEnv>("GNUPGHOME", dir_.path().c_str());
}

// This body runs before the members are destroyed, so the agent is told to stop while its home
// still exists.
GpgHome::~GpgHome() {
    commandOutput("gpgconf --homedir " + shellWord(dir_.path().string()) + " --kill all 2>/dev/null");
}

int GpgHome::gpg(const std::string& words, std::string* output) const {
    const std::string command = "gpg --homedir " + shellWord(dir_.path().string()) +
                                " --batch --yes --pinentry-mode loopback --passphrase '' " + words + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int status = ::pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool GpgHome::makeKey(const std::string& name, const std::string& email) {
    return gpg("--quick-gen-key " + shellWord(name + " <" + email + ">") + " future-default default never") == 0;
}

std::string GpgHome::exportKey(const std::string& identity) const {
    const fs::path file = dir_.path() / "export.asc";
    std::error_code ec;
    // An earlier export is removed first, so that a run that writes nothing cannot hand back
    // another identity's key.
    fs::remove(file, ec);
    if (gpg("--armor --output " + shellWord(file.string()) + " --export -- " + shellWord(identity)) != 0) return {};
    return readFile(file);
}

bool GpgHome::hasKey(const std::string& identity) const {
    // The redirection lands before the 2>&1 that gpg() adds, so both streams are discarded.
    return gpg("--list-keys -- " + shellWord(identity) + " >/dev/null") == 0;
}

}  // namespace quillon::testing
