#pragma once
// Small OMEN packets for the tests, written into a directory as an OMEN
// door leaves them unpacked: the message file "NEWMSG??.TXT", the board
// list "SYSTEM??.BBS", and when asked the BBS information "INFO??.BBS",
// the long board names "BNAMES??.BBS" and the bulletin "BULLET??.BBS".
//
//     OmenBuilder("AB").bbs("Test BBS").board(1, "General").board(2, "Chat")
//         .message({.board = "1", .to = "JOHN DOE", .subject = "Hi"})
//         .longNames().bulletin("Welcome!\r\n").write(dir);

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillon::testing {

struct OmenBoard {
    unsigned number = 1;            // low byte + 256 x high byte
    std::string name = "General";   // its length byte is the name's length
    uint8_t flags = 0x41;           // may post, scanned
};

struct OmenMessage {
    uint32_t number = 1;
    std::string board = "1";        // the board text before ":"
    std::string board_name = "General";
    std::string date = "12-24-26";
    std::string time = "09:00";
    std::string links = "-/-";      // reply-to "/" reply-at
    std::string attributes = "()";  // "(P)": private
    std::string from = "SAM SYSOP";
    std::string to = "ALL";
    std::string subject = "Hello";
    bool subj_prefix = true;        // the subject line begins with "Subj: "
    // The text: the first line goes after 0x02 on the subject line.
    std::vector<std::string> lines = {"Hello there."};
};

class OmenBuilder {
public:
    explicit OmenBuilder(std::string board_id = "AB") : id_(std::move(board_id)) {}
    OmenBuilder& bbs(const std::string& name) { bbs_name_ = name; return *this; }
    OmenBuilder& board(unsigned number, const std::string& name, uint8_t flags = 0x41);
    OmenBuilder& message(const OmenMessage& m);
    // The BBS information file (lines as written).
    OmenBuilder& info(const std::vector<std::string>& lines) { info_ = lines; return *this; }
    OmenBuilder& sysop(const std::string& name, const std::string& select = "ON");
    // The long board names file: one "number:name" line per board from the
    // boards' numbers and names with " (long)" added, or the lines given.
    OmenBuilder& longNames();
    OmenBuilder& longNames(const std::vector<std::string>& lines) { long_names_ = lines; return *this; }
    OmenBuilder& bulletin(const std::string& text) { bulletin_ = text; return *this; }
    // Another file in the packet.
    OmenBuilder& file(const std::string& name, const std::string& bytes);
    // The message file's line end ("\r\n" unless set).
    OmenBuilder& lineEnd(const std::string& end) { line_end_ = end; return *this; }

    const std::string& boardId() const { return id_; }
    std::string messageFile() const;
    std::string boardList() const;
    std::string longNamesFile() const;
    // name -> bytes of every file of the packet.
    std::map<std::string, std::string> files() const;
    void write(const std::filesystem::path& dir) const;

private:
    std::string id_;
    std::string bbs_name_ = "Test BBS";
    std::vector<OmenBoard> boards_;
    std::vector<OmenMessage> messages_;
    std::optional<std::vector<std::string>> info_;
    std::optional<std::vector<std::string>> long_names_;
    bool long_names_from_boards_ = false;
    std::optional<std::string> bulletin_;
    std::map<std::string, std::string> files_;
    std::string line_end_ = "\r\n";
};

// The 150-byte reply header record as a door reads it, field by field.
struct OmenReplyFields {
    uint8_t flags = 0x01;
    unsigned board = 1;
    uint32_t reply_to = 0;
    std::string to = "ALL";
    std::string subject = "Re: Hello";
    uint16_t zone = 0, net = 0, node = 0;
    uint8_t netmail = 0;
    std::string from{};
};
std::string omenReplyRecordBytes(const OmenReplyFields& r);

}  // namespace quillon::testing
