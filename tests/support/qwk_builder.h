#pragma once
// Small QWK packets for the tests: CONTROL.DAT, MESSAGES.DAT (a packet
// header block, then each message's header block and text blocks) and the
// conference index files in Microsoft Binary Format, written into a
// directory as a QWK door leaves them unpacked.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillon::testing {

struct QwkMessage {
    uint16_t conference = 0;
    uint32_t number = 1;
    std::string to = "ALL";
    std::string from = "SYSOP";
    std::string subject = "Hello";
    std::string date = "01-11-26";
    std::string time = "09:00";
    char status = ' ';
    uint32_t reference = 0;
    // Lines of the text, each ended with 0xE3.
    std::vector<std::string> lines = {"Hello there."};
    // The header's block count as written; -1: the true count.
    long blocks = -1;
    uint8_t active = 0xE1;
    // What fills the last text block.
    char padding = ' ';
};

class QwkBuilder {
public:
    QwkBuilder();
    // CONTROL.DAT's lines 1, 4, 5 and 7 ("00000," + bbs_id on line 5 unless
    // line5 sets it whole).
    QwkBuilder& bbs(const std::string& name) { bbs_name_ = name; return *this; }
    QwkBuilder& sysop(const std::string& line) { sysop_ = line; return *this; }
    QwkBuilder& bbsId(const std::string& id) { line5_ = "00000," + id; return *this; }
    QwkBuilder& line5(const std::string& line) { line5_ = line; return *this; }
    QwkBuilder& user(const std::string& name) { user_ = name; return *this; }
    // A conference of CONTROL.DAT (number line as written, name).
    QwkBuilder& conference(const std::string& number, const std::string& name);
    // The three file names after the conferences.
    QwkBuilder& bulletinNames(const std::vector<std::string>& names) { bulletin_names_ = names; return *this; }
    QwkBuilder& doorId(const std::string& text) { door_id_ = text; return *this; }
    QwkBuilder& message(const QwkMessage& m);
    // Index files written (true) or left out for the reader to build.
    QwkBuilder& withIndexes(bool on) { indexes_ = on; return *this; }
    // Another file in the packet.
    QwkBuilder& file(const std::string& name, const std::string& bytes);
    // Digits of the index file names ("%03u.NDX" unless set).
    QwkBuilder& indexDigits(int digits) { index_digits_ = digits; return *this; }
    // Line ends of CONTROL.DAT ("\r\n" unless set).
    QwkBuilder& lineEnd(const std::string& end) { line_end_ = end; return *this; }

    std::string controlDat() const;
    std::string messagesDat() const;
    // Index files by name ("001.NDX"), each message's header block.
    std::map<std::string, std::string> indexFiles() const;
    // Block number (from 1) of message i (from 0) in MESSAGES.DAT.
    uint32_t headerBlock(size_t i) const;
    void write(const std::filesystem::path& dir) const;

private:
    std::string bbs_name_ = "Test BBS";
    std::string sysop_ = "Sam Sysop, Sysop";
    std::string line5_ = "00000,TESTQWK";
    std::string user_ = "JOHN DOE";
    std::vector<std::pair<std::string, std::string>> conferences_;
    std::vector<std::string> bulletin_names_ = {"HELLO", "NEWS", "GOODBYE"};
    std::string door_id_;
    std::vector<QwkMessage> messages_;
    std::map<std::string, std::string> files_;
    bool indexes_ = true;
    std::string line_end_ = "\r\n";
    int index_digits_ = 3;
};

// The text blocks of a message's lines (0xE3 after each, padded with
// spaces to whole blocks).
std::string qwkTextBlocks(const std::vector<std::string>& lines, char padding = ' ');

}  // namespace quillon::testing
