/*
 * Renders the files of an OMEN packet from stored values and writes them to a directory, and lays
 * out a reply record with the same helpers. The setters just store; files() renders everything, so
 * call order matters only among boards, among messages, and where a later call replaces an earlier
 * value. Boards and messages are independent: a message may name a board that is not in the list.
 * Binary numbers go low byte first, and texts sit in zero-filled fixed fields behind a length
 * byte.
 */
#include "support/omen_builder.h"

#include <algorithm>
#include <cstring>

#include "support/test_paths.h"

namespace quillon::testing {

namespace {

// The index at is that of the first character, so the length byte lands at at - 1 and at must be 1
// or more. Text beyond width is cut and the length counts what was kept. The string must already
// reach at + width, since nothing here makes it longer.
void putLengthText(std::string& out, size_t at, size_t width, const std::string& text) {
    const size_t n = std::min(text.size(), width);
    out[at - 1] = static_cast<char>(n);
    std::memcpy(&out[at], text.data(), n);
}

void put16(std::string& out, size_t at, unsigned value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

OmenBuilder& OmenBuilder::board(unsigned number, const std::string& name, uint8_t flags) {
    boards_.push_back(OmenBoard{number, name, flags});
    return *this;
}

OmenBuilder& OmenBuilder::message(const OmenMessage& m) {
    messages_.push_back(m);
    return *this;
}

OmenBuilder& OmenBuilder::sysop(const std::string& name, const std::string& select) {
    // Shares its storage with info(), so whichever of the two is called last decides the file.
    info_ = std::vector<std::string>{"SYSOP " + name, "SELECT " + select};
    return *this;
}

OmenBuilder& OmenBuilder::longNames() {
    long_names_from_boards_ = true;
    return *this;
}

OmenBuilder& OmenBuilder::file(const std::string& name, const std::string& bytes) {
    files_[name] = bytes;
    return *this;
}

std::string OmenBuilder::messageFile() const {
    std::string out;
    for (size_t i = 0; i < messages_.size(); ++i) {
        const OmenMessage& m = messages_[i];
        // 0x03 stands between messages here; the last message gets its own after the loop, with a
        // line end. Without messages the file is empty.
        if (i > 0) out += '\x03';
        out += "\x01#" + std::to_string(m.number) + "  " + m.board + ":" + m.board_name + "  " + m.date + "  " +
               m.time + "  " + m.links + "  " + m.attributes + line_end_;
        out += m.from + " => " + m.to + line_end_;
        out += (m.subj_prefix ? "Subj: " : "") + m.subject + '\x02' + (m.lines.empty() ? "" : m.lines[0]) +
               line_end_;
        for (size_t l = 1; l < m.lines.size(); ++l) out += m.lines[l] + line_end_;
    }
    if (!messages_.empty()) out += "\x03" + line_end_;
    return out;
}

std::string OmenBuilder::boardList() const {
    std::string out(41, '\0');
    putLengthText(out, 1, 40, bbs_name_);
    // A board takes 20 bytes, with the flags between the two number bytes: board 300 gives 0x2C,
    // the flags, 0x01, then the length and up to 16 characters of the name.
    for (const OmenBoard& b : boards_) {
        std::string r(20, '\0');
        r[0] = static_cast<char>(b.number & 0xFF);
        r[1] = static_cast<char>(b.flags);
        r[2] = static_cast<char>((b.number >> 8) & 0xFF);
        putLengthText(r, 4, 16, b.name);
        out += r;
    }
    return out;
}

std::string OmenBuilder::longNamesFile() const {
    std::string out;
    if (long_names_) {
        for (const std::string& l : *long_names_) out += l + "\r\n";
    } else {
        for (const OmenBoard& b : boards_) out += std::to_string(b.number) + ":" + b.name + " (long)\r\n";
    }
    return out;
}

std::map<std::string, std::string> OmenBuilder::files() const {
    // Starting from the extra files means that a generated file replaces an extra one of the same
    // name.
    std::map<std::string, std::string> all = files_;
    all["NEWMSG" + id_ + ".TXT"] = messageFile();
    all["SYSTEM" + id_ + ".BBS"] = boardList();
    if (info_) {
        std::string text;
        for (const std::string& l : *info_) text += l + "\r\n";
        all["INFO" + id_ + ".BBS"] = text;
    }
    if (long_names_ || long_names_from_boards_) all["BNAMES" + id_ + ".BBS"] = longNamesFile();
    if (bulletin_) all["BULLET" + id_ + ".BBS"] = *bulletin_;
    return all;
}

void OmenBuilder::write(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir);
    for (const auto& [name, bytes] : files()) writeFile(dir / name, bytes);
}

std::string omenReplyRecordBytes(const OmenReplyFields& r) {
    std::string out(150, '\0');
    out[0] = static_cast<char>(r.flags);
    out[1] = static_cast<char>(r.board & 0xFF);
    out[2] = static_cast<char>((r.board >> 8) & 0xFF);
    // The 32-bit number is stored in two halves: 70000 is 0x11170, so 0x1170 goes to offset 3 and
    // 1 to offset 144.
    put16(out, 3, r.reply_to & 0xFFFF);
    putLengthText(out, 6, 35, r.to);
    putLengthText(out, 42, 71, r.subject);
    put16(out, 114, r.zone);
    put16(out, 116, r.net);
    put16(out, 118, r.node);
    out[120] = static_cast<char>(r.netmail);
    putLengthText(out, 122, 22, r.from);
    put16(out, 144, r.reply_to >> 16);
    return out;
}

}  // namespace quillon::testing
