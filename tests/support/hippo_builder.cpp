/*
 * Collects a Hippo command file as a flat list of lines and renders it only when text, an unpacked
 * file or a ZIP is asked for. Each block method appends its lines and returns the builder, so the
 * order of calls is the order in the file. Line ends are joined on at output time, so the last
 * lineEnd() also counts for lines added before it. Nothing checks the blocks, which is what lets a
 * test build malformed ones.
 */
#include "support/hippo_builder.h"

#include <fstream>

#include "support/archive_builders.h"

namespace quillon::testing {

HippoBuilder& HippoBuilder::message(const HippoMessage& m) {
    add("Command: Message");
    if (m.to) add("To: " + *m.to);
    add("From: " + m.from);
    if (m.area) add("Area: " + *m.area);
    add("Date: " + m.date);
    if (m.next != 0) add("Next: " + std::to_string(m.next));
    if (m.reply != 0) add("Reply: " + std::to_string(m.reply));
    if (!m.status.empty()) add("Status: " + m.status);
    add("Number: " + std::to_string(m.number));
    add("Subject: " + m.subject);
    for (const std::string& k : m.extra_keys) add(k);
    // With -2 the block stops after its keys, so the text is dropped as well. With -1 the real
    // count is written, and another value goes out as given: 5 with two lines writes "Lines: 5"
    // and then just those two.
    if (m.lines_count == -2) return *this;
    add("Lines: " + std::to_string(m.lines_count == -1 ? long(m.lines.size()) : m.lines_count));
    for (const std::string& l : m.lines) add(l);
    return *this;
}

HippoBuilder& HippoBuilder::messages(const std::string& area, int count, uint32_t first_number, int to_user,
                                     const std::string& user) {
    for (int i = 0; i < count; ++i) {
        HippoMessage m;
        m.area = area;
        m.number = first_number + uint32_t(i);
        m.subject = "Message " + std::to_string(m.number);
        // Counting starts at 1: with to_user 3, first_number 10 and count 7, messages 12 and 15 go
        // to user. The test for > 0 also keeps the modulo from dividing by zero.
        if (to_user > 0 && (i + 1) % to_user == 0) m.to = user;
        m.lines = {"Text of message " + std::to_string(m.number) + "."};
        message(m);
    }
    return *this;
}

HippoBuilder& HippoBuilder::info(const HippoInfo& info) {
    add("Command: Info");
    add("System: " + info.system);
    add("SysOp: " + info.sysop);
    add("UserName: " + info.user_name);
    if (!info.address.empty()) add("Address: " + info.address);
    for (const HippoInfoArea& a : info.areas) {
        add("Area: " + a.title);
        if (!a.status.empty()) add("Status: " + a.status);
        if (!a.access.empty()) add("Access: " + a.access);
    }
    add("Lines: " + std::to_string(info.text.size()));
    for (const std::string& l : info.text) add(l);
    return *this;
}

HippoBuilder& HippoBuilder::bulletin(const std::vector<std::string>& lines, std::optional<uint32_t> number) {
    add("Command: Bulletin");
    if (number) add("Number: " + std::to_string(*number));
    add("Lines: " + std::to_string(lines.size()));
    for (const std::string& l : lines) add(l);
    return *this;
}

HippoBuilder& HippoBuilder::newFiles(const std::vector<std::string>& lines) {
    add("Command: NewFiles");
    add("Lines: " + std::to_string(lines.size()));
    for (const std::string& l : lines) add(l);
    return *this;
}

HippoBuilder& HippoBuilder::raw(const std::string& line) {
    add(line);
    return *this;
}

std::string HippoBuilder::commandFile() const {
    std::string out;
    for (const std::string& l : lines_) out += l + line_end_;
    return out;
}

std::filesystem::path HippoBuilder::write(const std::filesystem::path& dir) const {
    std::filesystem::create_directories(dir);
    const std::filesystem::path p = dir / (identifier_ + ".HD");
    // Binary mode keeps the line ends byte for byte. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary) << commandFile();
    return p;
}

std::filesystem::path HippoBuilder::zip(const std::filesystem::path& dir, const std::string& extension) const {
    std::filesystem::create_directories(dir);
    const std::filesystem::path p = dir / (identifier_ + "." + extension);
    std::ofstream(p, std::ios::binary) << zipArchive({{identifier_ + ".HD", commandFile()}});
    return p;
}

std::string hippoLineOf(size_t n, const std::string& text) {
    std::string line = text.substr(0, n);
    // The filler letter follows from the position in the line, not from where filling began: n = 5
    // with "Hi" gives "Hicde". A text longer than n has already been cut.
    for (size_t i = line.size(); i < n; ++i) line += char('a' + i % 26);
    return line;
}

}  // namespace quillon::testing
