/*
 * Collects conferences, messages and extra files and turns them into the bytes of a QWK packet on
 * request. The setters only store values and return the builder, so that calls can be chained;
 * write() then generates the control, message and index files from the same lists. Message text is
 * laid out by qwkTextBlocks(), on which both messagesDat() and headerBlock() rely, and so the
 * block numbers in the indexes follow the layout of MESSAGES.DAT.
 */
#include "support/qwk_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "packets/qwk/qwk_records.h"
#include "support/test_paths.h"

namespace quillon::testing {

namespace {

// text left-aligned in a field of width, padded with spaces.
void putText(char* field, size_t width, const std::string& text) {
    std::memset(field, ' ', width);
    // Text longer than the field is cut at width, and no terminating zero is written.
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// a number right-aligned in a field of width, as the doors write them.
void putNumber(char* field, size_t width, uint64_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*llu", int(width), static_cast<unsigned long long>(n));
    // Keeps the last width characters: with width 3, 12 gives " 12" and 1234 gives "234". The
    // width must stay below the size of buf.
    std::memcpy(field, buf + (std::strlen(buf) - width), width);
}

}  // namespace

std::string qwkTextBlocks(const std::vector<std::string>& lines, char padding) {
    std::string text;
    for (const std::string& l : lines) text += l + '\xE3';
    const size_t block = packets::QWK_BLOCK_SIZE;
    // Rounds up to whole blocks: with blocks of 128 bytes, 13 bytes become (13 + 127) / 128 * 128
    // = 128. No lines at all give an empty string.
    text.resize((text.size() + block - 1) / block * block, padding);
    return text;
}

QwkBuilder::QwkBuilder() = default;

QwkBuilder& QwkBuilder::conference(const std::string& number, const std::string& name) {
    conferences_.emplace_back(number, name);
    return *this;
}

QwkBuilder& QwkBuilder::message(const QwkMessage& m) {
    messages_.push_back(m);
    return *this;
}

QwkBuilder& QwkBuilder::file(const std::string& name, const std::string& bytes) {
    files_[name] = bytes;
    return *this;
}

std::string QwkBuilder::controlDat() const {
    // The last number is one less than the count of conferences, so two give "1"; the signed type
    // lets none give "-1".
    std::vector<std::string> lines = {bbs_name_, "Somewhere", "555-1234", sysop_, line5_, "01-11-2026,09:00:00",
                                      user_, "", "0", std::to_string(messages_.size()),
                                      std::to_string(long(conferences_.size()) - 1)};
    for (const auto& [number, name] : conferences_) {
        lines.push_back(number);
        lines.push_back(name);
    }
    for (const std::string& b : bulletin_names_) lines.push_back(b);
    std::string out;
    for (const std::string& l : lines) out += l + line_end_;
    return out;
}

uint32_t QwkBuilder::headerBlock(size_t i) const {
    // Block 1 is the packet header, so message 0 starts at 2. If its text fills one block, message
    // 1 starts at 2 + 1 + 1 = 4. The real text size counts, even where a message overrides the
    // block count in its header.
    uint32_t block = 2;
    for (size_t k = 0; k < i; ++k)
        block += 1 + static_cast<uint32_t>(qwkTextBlocks(messages_[k].lines).size() / packets::QWK_BLOCK_SIZE);
    return block;
}

std::string QwkBuilder::messagesDat() const {
    std::string out = "Produced by the Quillon test builder";
    out.resize(packets::QWK_BLOCK_SIZE, ' ');
    for (const QwkMessage& m : messages_) {
        const std::string text = qwkTextBlocks(m.lines, m.padding);
        packets::QwkHeader h;
        // Text fields not filled below, such as a reference of 0, stay blank.
        std::memset(&h, ' ', sizeof h);
        h.status = m.status;
        putNumber(h.number, sizeof h.number, m.number);
        putText(h.date, sizeof h.date, m.date);
        putText(h.time, sizeof h.time, m.time);
        putText(h.to, sizeof h.to, m.to);
        putText(h.from, sizeof h.from, m.from);
        putText(h.subject, sizeof h.subject, m.subject);
        if (m.reference) putNumber(h.reference, sizeof h.reference, m.reference);
        const long blocks = m.blocks >= 0 ? m.blocks : long(1 + text.size() / packets::QWK_BLOCK_SIZE);
        putNumber(h.blocks, sizeof h.blocks, static_cast<uint64_t>(blocks));
        h.active = m.active;
        h.conference = m.conference;
        out.append(reinterpret_cast<const char*>(&h), sizeof h);
        out += text;
    }
    return out;
}

std::map<std::string, std::string> QwkBuilder::indexFiles() const {
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < messages_.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%0*u.NDX", index_digits_, unsigned(messages_[i].conference));
        packets::NdxRecord r{};
        packets::integerToMbf(headerBlock(i), r.block);
        // Only the low byte is kept: conference 300 is stored as 44, while the file name carries
        // the whole number.
        r.conference = static_cast<uint8_t>(messages_[i].conference);
        // Appending gathers the messages of one conference in one file, in packet order.
        files[name].append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return files;
}

void QwkBuilder::write(const std::filesystem::path& dir) const {
    writeFile(dir / "CONTROL.DAT", controlDat());
    writeFile(dir / "MESSAGES.DAT", messagesDat());
    if (!door_id_.empty()) writeFile(dir / "DOOR.ID", door_id_);
    if (indexes_)
        for (const auto& [name, bytes] : indexFiles()) writeFile(dir / name, bytes);
    for (const auto& [name, bytes] : files_) writeFile(dir / name, bytes);
}

}  // namespace quillon::testing
