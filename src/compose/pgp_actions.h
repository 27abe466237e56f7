#pragma once
// PGP through the configured program (PGP 2.x or GnuPG, the dialect of
// frame/config_record.h): adding the keys found in a message to the key
// ring, appending the user's public key to the work file, clear-signing it,
// encrypting and signing it for the addressee, and decrypting a received
// message for the quote. The reader does no cryptography: a text goes to
// the program in a temporary file and comes back from its output file.
//
// Files: every action makes its own pair of files in the Reply work path,
// under a name no other action or copy of the reader uses at the same
// time, created for the owner alone; both are removed when the action
// ends, whatever the program did. The program runs with the PGP directory
// as its working directory (where PGP 2.x keeps its key rings).
//
// Arguments reach the program as separate words, never through a shell.
// An identity (user id, recipient) is always one word and never an
// option: GnuPG gets it inside "--local-user=..." or "--recipient=...", or
// after "--"; PGP 2.x, which has no end-of-options mark, is not run for an
// identity that starts with "-".
//
// A program that cannot be started, ends with an error or writes nothing
// changes nothing: the work file stays as it was and a box says why.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/config_record.h"

namespace quillon::msgbase {
class MailPacket;
}

namespace quillon::compose {

// The PGP options of one composer call (a bit set).
struct PgpBits {
    static constexpr uint8_t pgpAddKey = 0x01;     // append the public key before the editor
    static constexpr uint8_t pgpClearSign = 0x02;  // clear-sign the finished text
    static constexpr uint8_t pgpEncrypt = 0x04;    // encrypt and sign for the addressee
    static constexpr uint8_t pgpDecrypt = 0x08;    // decrypt the answered message for the quote
};

enum class PgpAction { AddKeys, ExtractKey, ClearSign, EncryptSign, Decrypt };

// One run of the program: its argument words, and the file it writes.
struct PgpCommand {
    std::vector<std::string> words;
    std::string output;  // "" when the action writes no file (adding keys)
};

// The command of an action in a dialect. input is the file handed over;
// output the file the program is to write (PGP 2.x derives it from the
// input name except when decrypting, so the caller names it stem + ".asc"
// beside an input stem + ".tmp"). user_id may be empty (the program's
// default key). None when an identity cannot be passed safely (PGP 2.x
// and an identity starting with "-"), or a recipient is empty.
std::optional<PgpCommand> pgpCommand(frame::PgpDialect dialect, PgpAction action, const std::string& input,
                                     const std::string& output, const std::string& user_id,
                                     const std::string& recipient = "");

// A temporary pair of files in a directory: the input, created at once
// (new, for the owner alone) with the given bytes, and the output name
// beside it, which does not exist yet. Both are removed by the destructor.
class PgpFiles {
public:
    PgpFiles() = default;
    ~PgpFiles() { remove(); }
    PgpFiles(const PgpFiles&) = delete;
    PgpFiles& operator=(const PgpFiles&) = delete;

    // False when no such pair could be made.
    bool make(const std::string& directory, const std::string& input_bytes);
    void remove();
    const std::string& input() const { return input_; }
    const std::string& output() const { return output_; }

private:
    std::string input_, output_;
};

// Removes what an action cut short (the reader killed while the program
// ran) left in a directory: the pairs' names and nothing else. The reply
// packet builder calls it, so that no such file, a decrypted text least of
// all, travels in a reply packet.
void removePgpLeftovers(const std::string& directory);

// The message text of the packet's current message as it is stored (lines
// as written, with the host's line ends), the way the program gets it:
// reflowing or a narrow window can never break an armoured block.
std::string currentMessageText(msgbase::MailPacket& packet);

// Work-file line ends (CR LF) for the program's output, whatever it wrote.
std::string withCrLf(const std::string& text);

// Reader command: adds the keys contained in the current message of the
// open packet to the user's key ring.
void pgpAddKeysFromMessage();

// Composer actions on the work file (code page 437, CR LF). Each asks what
// it needs, runs the program and changes the work file only when the
// program succeeded with output. True when the work file was changed.
bool pgpAppendPublicKey(const std::string& work_file);
bool pgpClearSign(const std::string& work_file);
bool pgpEncrypt(const std::string& work_file, const std::string& addressee);

// The decrypted copy of the packet's current message, made for the quote:
// its file is output() of the pair, removed when the pair ends (it is
// never left on disk). None when nothing was decrypted.
std::unique_ptr<PgpFiles> pgpDecryptForQuote(msgbase::MailPacket& packet);

// The menu of the composer's PGP option: the bits it returns. Items not
// offered (encrypting in a networked echo area, decrypting outside a
// first-pass reply) are dimmed and do not toggle; Enter and Escape both
// close it.
uint8_t pgpOptionsMenu(uint8_t bits, bool first_pass_reply, uint16_t area_attributes);

}  // namespace quillon::compose
