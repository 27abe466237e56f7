#include "msgbase/status_file.h"

#include <algorithm>
#include <new>

#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"

namespace quillon::msgbase {

namespace {

// Words are gathered in blocks while the file is created, so that a large
// packet costs a few hundred writes rather than one per message.
constexpr size_t kCreateBlockWords = 4096;

bool sameName(const std::string& upper_to, const std::string& name) {
    return !name.empty() && upper_to == platform::upperAscii(name);
}

// One word per message of the packet: every area that has an index
// record, every message it counts. Each word goes to its own record (the
// area's first message index + n), so that areas listed in another order
// than their messages lie in the header file still get their own words;
// records no area covers stay 0.
bool writeInitialWords(platform::DosFile& file, MailPacket& packet) {
    std::vector<uint16_t> block;
    block.reserve(kCreateBlockWords);
    uint64_t block_first = 1;  // record number of block[0]
    auto flushBlock = [&]() {
        bool ok = block.empty() || (file.seek(int64_t(block_first - 1) * 2) &&
                                    file.write(block.data(), block.size() * sizeof(uint16_t)));
        block.clear();
        return ok;
    };
    for (int a = 1; a <= packet.info.area_count; ++a) {
        if (!packet.selectArea(packet.areaRecord(a))) continue;
        int count = packet.messageCount(packet.areaRecord(a));
        const uint64_t first = packet.firstMessageIndex();
        for (int n = 1; n <= count; ++n) {
            const uint64_t k = first + uint64_t(n);
            if (!block.empty() && k != block_first + block.size() && !flushBlock()) return false;
            if (block.empty()) block_first = k;
            packet.loadMessage(n);
            std::string to = platform::upperAscii(fieldText(currentHeader().to));
            bool personal = sameName(to, packet.info.user_name) || sameName(to, packet.info.alias);
            block.push_back(personal ? ST_PERSONAL : 0);
            if (block.size() == kCreateBlockWords && !flushBlock()) return false;
        }
    }
    return flushBlock();
}

}  // namespace

int StatusFile::open(const std::string& path, MailPacket& packet) {
    close();
    path_ = path;
    try {
        window_.assign(STATUS_WINDOW_WORDS, 0);
    } catch (const std::bad_alloc&) {
        return OPEN_NO_MEMORY;
    }
    first_ = 1;
    last_ = 0;
    if (file_.open(path_, platform::OpenMode::ReadWrite)) return OPEN_OK;
    if (!file_.open(path_, platform::OpenMode::Create)) return OPEN_STATUS_CREATE;
    bool written = writeInitialWords(file_, packet);
    file_.close();
    if (!written) return OPEN_STATUS_WRITE;
    if (!file_.open(path_, platform::OpenMode::ReadWrite)) return OPEN_STATUS_WRITE;
    return OPEN_OK;
}

void StatusFile::close() {
    file_.close();
    window_.clear();
    window_.shrink_to_fit();
    first_ = 1;
    last_ = 0;
}

bool StatusFile::fill(uint64_t k) {
    if (window_.empty() || !file_.isOpen() || k < 1) return false;
    int64_t offset = int64_t(k - 1) * 2;
    int64_t size = file_.size();
    if (offset >= size || !file_.seek(offset)) return false;
    size_t wanted = static_cast<size_t>(std::min<int64_t>((size - offset) / 2, STATUS_WINDOW_WORDS));
    if (wanted == 0) return false;
    size_t got = file_.read(window_.data(), wanted * sizeof(uint16_t)) / sizeof(uint16_t);
    if (got == 0) {
        first_ = 1;
        last_ = 0;
        return false;
    }
    first_ = k;
    last_ = k + got - 1;
    return true;
}

uint16_t StatusFile::read(uint64_t k) {
    if (k < first_ || k > last_) {
        if (!fill(k)) return 0;
    }
    return window_[k - first_];
}

bool StatusFile::write(uint64_t k, uint16_t word) {
    if (!file_.isOpen() || k < 1) return false;
    if (k >= first_ && k <= last_) window_[k - first_] = word;
    return file_.seek(int64_t(k - 1) * 2) && file_.write(&word, sizeof word);
}

bool StatusFile::flush() {
    if (!file_.isOpen()) return false;
    file_.close();
    return file_.open(path_, platform::OpenMode::ReadWrite);
}

int StatusFile::countUnread(uint64_t first, uint32_t count) {
    int unread = 0;
    const uint64_t last = first + count;
    for (uint64_t k = first + 1; k <= last; ++k) {
        if ((k < first_ || k > last_) && !fill(k)) {
            // Past the end of the file every word reads as 0: unread.
            unread += static_cast<int>(last - k + 1);
            break;
        }
        if (!(window_[k - first_] & ST_READ)) ++unread;
    }
    return unread;
}

}  // namespace quillon::msgbase
