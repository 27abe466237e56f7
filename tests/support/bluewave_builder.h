#pragma once
// Writes real Blue Wave packet directories for tests and benchmarks: an
// area file (".INF"), index file (".MIX"), header file (".FTI") and text
// file (".DAT") in the exact byte layouts, from a few lines of C++:
//
//   BlueWaveBuilder b("TESTBBS");
//   b.area("1", "LOCAL", "Local chat")
//       .message("Ann", "All", "Hello", "First line\rSecond line")
//       .message("Bob", "John Doe", "Re: Hello", "Hi Ann");
//   std::string base = b.write(dir);   // dir/TESTBBS. (open with openPacket)
//
// BlueWaveStreamWriter writes the same files message by message without
// holding them, for packets of hundreds of thousands of messages.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/bluewave_records.h"

namespace quillon::testing {

struct BwMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string date = "01 Jan 24  12:00";
    // The message text as shown; lines end with "\r". The packet stores it
    // after the one leading space Blue Wave texts carry (unless raw_text).
    std::string text;
    bool raw_text = false;
    uint16_t flags = 0;          // msgbase::MF_PRIVATE ...
    uint16_t number = 0;         // 0: the message's position in the area
    uint16_t reply_to = 0;
    uint16_t reply_at = 0;
    uint16_t orig_zone = 0;
    uint16_t orig_net = 0;
    uint16_t orig_node = 0;
    // Stored instead of the real values (bad-input tests).
    std::optional<uint32_t> text_offset;
    std::optional<uint32_t> text_length;
};

struct BwArea {
    std::string number;
    std::string tag;
    std::string title;
    uint16_t flags = 0;
    uint8_t network_type = 0;
    // Written to the index file (areas without messages may lack one).
    bool indexed = true;
    // Stored instead of the real values (bad-input tests).
    std::optional<uint16_t> total_messages;
    std::optional<uint16_t> personal_messages;
    std::optional<uint32_t> header_start;
    std::vector<BwMessage> messages;

    BwArea& add(BwMessage m) {
        messages.push_back(std::move(m));
        return *this;
    }
    BwArea& message(std::string from, std::string to, std::string subject, std::string text,
                    uint16_t message_flags = 0) {
        BwMessage m;
        m.from = std::move(from);
        m.to = std::move(to);
        m.subject = std::move(subject);
        m.text = std::move(text);
        m.flags = message_flags;
        return add(std::move(m));
    }
};

// Area flags of an ordinary echo area: scanned, networked, posting allowed.
constexpr uint16_t kEchoAreaFlags = 0x0001 | 0x0008 | 0x0020;

class BlueWaveBuilder {
public:
    explicit BlueWaveBuilder(std::string identifier = "TESTBBS");

    std::string identifier;
    std::string user_name = "John Doe";
    std::string alias = "Johnny";
    std::string sysop_name = "Sam Sysop";
    std::string bbs_name = "Test Board";
    // The area file header as written; names and the packet identifier are
    // filled from the strings above unless raw_packet_id is set. The header
    // length and area record length given here are written as they are, and
    // the areas are laid out at the stride a reader will use (at least 1230
    // and 80).
    msgbase::AreaFileHeader header{};
    std::optional<std::vector<uint8_t>> raw_packet_id;
    // Names the files in lower case ("testbbs.inf").
    bool lower_case_names = false;
    std::vector<BwArea> areas;

    BwArea& area(std::string number, std::string tag, std::string title,
                 uint16_t flags = kEchoAreaFlags);
    // The header as write() stores it.
    msgbase::AreaFileHeader finalHeader() const;
    // Writes the four files into dir (created when missing) and returns
    // the base path: dir + "/" + identifier + ".".
    std::string write(const std::filesystem::path& dir) const;
    // The file name of one of the packet's files ("INF", "MIX", ...).
    std::string fileName(const std::string& extension) const;
};

// Streams a packet to disk: areas in order, each followed by its
// messages. The header file and text file are written as messages arrive;
// only one small record per area is kept until finish() writes the area
// and index files.
class BlueWaveStreamWriter {
public:
    // Takes identifier, names, header and file naming from the builder
    // (its areas are ignored).
    BlueWaveStreamWriter(const std::filesystem::path& dir, const BlueWaveBuilder& settings);
    ~BlueWaveStreamWriter();
    void beginArea(const BwArea& area);
    void addMessage(const BwMessage& message);
    // Writes the area and index files, closes everything; the base path.
    std::string finish();
    uint64_t messagesWritten() const { return messages_; }
    uint64_t textBytesWritten() const { return text_size_; }

private:
    struct AreaEntry {
        BwArea area;  // without messages
        uint32_t header_start = 0;
        uint32_t total = 0;
        uint32_t personal = 0;
    };
    void endArea();
    std::filesystem::path dir_;
    BlueWaveBuilder settings_;
    std::ofstream fti_;
    std::ofstream dat_;
    std::vector<char> fti_buffer_;
    std::vector<char> dat_buffer_;
    std::vector<AreaEntry> areas_;
    uint64_t fti_size_ = 0;
    uint64_t text_size_ = 0;
    uint64_t messages_ = 0;
    bool finished_ = false;
};

// Puts the message base's program-wide state back to its start (no packet
// open, no header list, not information-only, identifier empty, "Strip
// RE:" off) when made and again when it goes.
class MessageBaseState {
public:
    MessageBaseState();
    ~MessageBaseState();
    MessageBaseState(const MessageBaseState&) = delete;
    MessageBaseState& operator=(const MessageBaseState&) = delete;
    static void reset();
    static void setStripRe(bool on);
};

}  // namespace quillon::testing
