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

// One word per message of the packet: every message an area with an
// index record counts, at its own record (the area's first message index
// + n), whatever order the areas are listed in; records no area covers
// stay 0. The areas' runs of records are sorted first, so the words are
// made in one forward pass over the packet's messages, each asked for
// once however many areas claim it.
bool writeInitialWords(platform::DosFile& file, MailPacket& packet) {
    struct Run {
        uint64_t first;  // the run is records first + 1 .. first + count
        uint64_t count;
        int area;
        uint64_t end() const { return first + count; }
    };
    std::vector<Run> runs;
    runs.reserve(packet.info.area_count);
    for (int a = 1; a <= packet.info.area_count; ++a) {
        const AreaRef area = packet.areaRecord(a);
        if (!packet.selectArea(area)) continue;
        const int count = packet.messageCount(area);
        if (count > 0) runs.push_back(Run{packet.firstMessageIndex(), static_cast<uint64_t>(count), a});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& x, const Run& y) { return x.first < y.first; });

    std::vector<uint16_t> block;
    block.reserve(kCreateBlockWords);
    uint64_t block_first = 1;  // record number of block[0]
    auto flushBlock = [&]() {
        bool ok = block.empty() || (file.seek(int64_t(block_first - 1) * 2) &&
                                    file.write(block.data(), block.size() * sizeof(uint16_t)));
        block.clear();
        return ok;
    };
    size_t next = 0;             // runs[next..] start at k or later
    const Run* cover = nullptr;  // of the runs before, the one reaching furthest
    for (uint64_t k = 1;;) {
        for (; next < runs.size() && runs[next].first < k; ++next)
            if (!cover || runs[next].end() > cover->end()) cover = &runs[next];
        if (!cover || k > cover->end()) {
            // No run reaches k: on to the start of the next one.
            if (next == runs.size()) break;
            k = runs[next].first + 1;
            continue;
        }
        if (!block.empty() && k != block_first + block.size() && !flushBlock()) return false;
        if (block.empty()) block_first = k;
        const int n = static_cast<int>(k - cover->first);
        const std::string to = platform::upperAscii(packet.statusAddressee(k, cover->area, n));
        const bool personal = sameName(to, packet.info.user_name) || sameName(to, packet.info.alias);
        block.push_back(personal ? ST_PERSONAL : 0);
        if (block.size() == kCreateBlockWords && !flushBlock()) return false;
        ++k;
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
