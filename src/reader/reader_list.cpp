/*
 * Builds and walks the list the reader shows. enter() has to succeed first: it counts the
 * messages, caches an area's headers, clears old exclusion bits, sorts an area and puts the cursor
 * on the first unread message. After that callers speak in display positions, which messageAt()
 * turns into message numbers through order_, while headers_ and keys_ stay indexed by message
 * number. A gathered list has no sort and no header cache; its entries name their own area, which
 * is selected before a message or status is touched. leave() ends the run.
 */
#include "reader/reader_list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "compose/translation_tables.h"
#include "frame/preferences.h"
#include "msgbase/open_packet.h"
#include "msgbase/status_file.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "reader/packet_settings.h"
#include "reader/reader_sort.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr uint16_t kExcluded = 0x8000;
// Positions and message numbers are stored as uint16_t, so 65536 would wrap to 0.
constexpr int kMaxListCount = 65535;

// Caption texts from the language file; "%s" takes the area tag.
std::string fillTag(const std::string& text, const std::string& tag) {
    // "Area %s" with tag X gives "Area X"; a text without "%s" gets the tag appended after a
    // space.
    size_t at = text.find("%s");
    if (at != std::string::npos) return text.substr(0, at) + tag + text.substr(at + 2);
    if (text.empty()) return tag;
    return text + " " + tag;
}

}  // namespace

// A gathered list passed with a kind of 0 or more is dropped, so after enter() gathered_ alone
// tells the two sorts of list apart.
ReaderList::ReaderList(msgbase::MailPacket& packet, int list_kind, GatheredList* gathered)
    : packet_(packet), list_kind_(list_kind), gathered_(list_kind < 0 ? gathered : nullptr) {}

int ReaderList::windowRows() { return std::max(1, ui::screen().screen_height() - 4); }

std::string ReaderList::caption() const {
    if (gathered_)
        return ui::lang(list_kind_ == LIST_REPLY_MARKS ? kLangReplyMarkCaption : kLangPersonalCaption);
    std::string text = fillTag(ui::lang(kLangAreaCaption), area_tag_);
    if (!area_title_.empty() && area_title_ != area_tag_) text += " - " + area_title_;
    return text;
}

bool ReaderList::enter() {
    if (list_kind_ < 0) {
        if (!gathered_) return false;
        count_ = std::clamp(gathered_->count(), 0, kMaxListCount);
    } else {
        if (list_kind_ < 1 || list_kind_ > packet_.info.area_count) return false;
        area_ = list_kind_;
        const msgbase::AreaRef& ref = packet_.areaRecord(area_);
        msgbase::AreaRef copy = ref;
        area_tag_ = packet_.areaTag(area_);
        area_title_ = packet_.areaTitle(area_);
        if (!packet_.selectArea(copy)) return false;
        count_ = std::clamp(packet_.messageCount(copy), 0, kMaxListCount);
        // The area's preferences have to be in force before sorting, since read_sort and the
        // inbound table used for the sort keys are read further down.
        selectAreaPreferences(area_tag_);
        compose::loadPreferenceTables();
        setCurrentWriteArea(area_);
    }
    try {
        order_.resize(count_);
        position_of_.resize(count_);
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (!gathered_ && count_ > 0) {
        try {
            headers_.resize(count_);
        } catch (const std::bad_alloc&) {
            // The header cache is optional: without it headers are loaded from the packet one at a
            // time, whereas the order vectors above are indispensable.
            headers_.clear();
        }
        for (int n = 1; n <= static_cast<int>(headers_.size()); ++n) {
            packet_.loadMessage(n);
            headers_[n - 1] = msgbase::currentHeader();
        }
        // The packet is given a pointer into headers_, so the vector must not be resized until
        // leave() has cleared the list.
        if (!headers_.empty()) msgbase::theOpenPacket().setHeaderList(headers_.data(), headers_.size());
    }

    for (int i = 0; i < count_; ++i) order_[i] = static_cast<uint16_t>(i + 1);

    // Exclusions go, and the read bits are noted for the start position.
    std::vector<bool> unread(count_, false);
    // order_ is still the identity here, so unread ends up indexed by message number. A word of
    // 0x8001 is written back as 0x0001; words without the bit are not written.
    for (int pos = 1; pos <= count_; ++pos) {
        uint16_t word = statusAt(pos);
        if (word & kExcluded) {
            word &= static_cast<uint16_t>(~kExcluded);
            writeStatusAt(pos, word);
        }
        unread[pos - 1] = (word & msgbase::ST_READ) == 0;
    }

    if (!gathered_) {
        sort_ = frame::effectivePreferences().read_sort;
        if (sort_ > SORT_TO) sort_ = SORT_NONE;
        if (sort_ != SORT_NONE && count_ > 0) {
            keys_.resize(count_);
            const compose::TranslationTable& inbound = compose::inboundTable();
            for (int n = 1; n <= count_; ++n) {
                if (!headers_.empty()) {
                    keys_[n - 1] = sortKey(sortField(headers_[n - 1], sort_), inbound);
                } else {
                    std::string field = sort_ == SORT_SUBJECT ? packet_.messageSubject(n)
                                        : sort_ == SORT_FROM  ? packet_.messageFrom(n)
                                                              : packet_.messageTo(n);
                    keys_[n - 1] = sortKey(field, inbound);
                }
            }
            sortByKeys(order_, keys_);
        }
    }
    for (int pos = 1; pos <= count_; ++pos) position_of_[order_[pos - 1] - 1] = static_cast<uint16_t>(pos);

    int start = 1;
    // Looks in display order, so after sorting the first unread entry may have a high message
    // number; with nothing unread the list starts at 1.
    for (int pos = 1; pos <= count_; ++pos) {
        if (unread[messageAt(pos) - 1]) {
            start = pos;
            break;
        }
    }
    placeAt(start);
    return true;
}

void ReaderList::leave() {
    if (!headers_.empty()) msgbase::theOpenPacket().clearHeaderList();
    headers_.clear();
    headers_.shrink_to_fit();
}

void ReaderList::setCursor(int top, int row) {
    top_ = std::max(0, top);
    row_ = std::clamp(row, 1, windowRows());
}

void ReaderList::placeAt(int pos) {
    int rows = windowRows();
    pos = std::clamp(pos, 1, std::max(1, count_));
    // With 21 rows, position 5 gives top 0, row 5, and position 30 gives top 9, row 21; top plus
    // row is the position.
    if (pos <= rows)
        setCursor(0, pos);
    else
        setCursor(pos - rows, rows);
}

void ReaderList::moveTo(int pos) {
    int rows = windowRows();
    pos = std::clamp(pos, 1, std::max(1, count_));
    // With top 9 and 21 rows, positions 10 to 30 only move the row; 9 scrolls to top 8, row 1, and
    // 31 to top 10, row 21.
    if (pos > top_ && pos <= top_ + rows)
        row_ = pos - top_;
    else if (pos <= top_)
        setCursor(pos - 1, 1);
    else
        setCursor(pos - rows, rows);
}

int ReaderList::messageAt(int pos) const {
    if (pos < 1 || pos > count_) return 0;
    // For a gathered list this is the entry's position, not its number within an area; that number
    // comes from the entry itself.
    return gathered_ ? pos : order_[pos - 1];
}

bool ReaderList::selectEntryArea(int area) {
    if (area < 1 || area > packet_.info.area_count) return false;
    msgbase::AreaRef ref = packet_.areaRecord(area);
    return packet_.selectArea(ref);
}

bool ReaderList::load(int pos) {
    if (pos < 1 || pos > count_) return false;
    if (gathered_) {
        GatheredMessage e;
        if (!gathered_->entry(pos, e)) return false;
        // Message numbers count within an area, so the area is selected before loadMessage() and
        // readStatus() use them. Preferences and tables are renewed on each load because the next
        // entry may lie in another area.
        if (!selectEntryArea(e.area)) return false;
        entry_ = e;
        entry_pos_ = pos;
        selectAreaPreferences(packet_.areaTag(e.area));
        compose::loadPreferenceTables();
        setCurrentWriteArea(e.area);
        if (!packet_.loadMessage(e.message)) return false;
        status_ = packet_.readStatus(e.message);
        return true;
    }
    int n = order_[pos - 1];
    if (!packet_.loadMessage(n)) return false;
    status_ = packet_.readStatus(n);
    return true;
}

msgbase::MessageHeader ReaderList::rowHeader(int pos) {
    if (gathered_) {
        GatheredMessage e;
        if (!gathered_->entry(pos, e)) return msgbase::MessageHeader{};
        return e.header;
    }
    int n = messageAt(pos);
    if (!headers_.empty() && n >= 1) return headers_[n - 1];
    packet_.loadMessage(n);
    return msgbase::currentHeader();
}

std::string ReaderList::entryAreaTag(int pos) {
    GatheredMessage e;
    if (!gathered_ || !gathered_->entry(pos, e)) return {};
    if (e.area < 1 || e.area > packet_.info.area_count) return {};
    return packet_.areaTag(e.area);
}

uint16_t ReaderList::statusAt(int pos) {
    if (gathered_) {
        GatheredMessage e;
        if (!gathered_->entry(pos, e) || !selectEntryArea(e.area)) return 0;
        return packet_.readStatus(e.message);
    }
    return packet_.readStatus(messageAt(pos));
}

void ReaderList::writeStatusAt(int pos, uint16_t word) {
    if (gathered_) {
        GatheredMessage e;
        if (!gathered_->entry(pos, e) || !selectEntryArea(e.area)) return;
        packet_.writeStatus(e.message, word);
        return;
    }
    packet_.writeStatus(messageAt(pos), word);
}

void ReaderList::toggleStatus(uint16_t bits) {
    // status_ belongs to the loaded message but is written at the cursor, so the cursor must not
    // have moved since load().
    status_ ^= bits;
    writeStatusAt(position(), status_);
}

std::string ReaderList::keyOf(int pos) {
    int n = messageAt(pos);
    if (n < 1 || keys_.empty()) return {};
    return keys_[n - 1];
}

int ReaderList::nextGroup(int pos) {
    if (sort_ == SORT_NONE || gathered_) return pos;
    std::string key = keyOf(pos);
    // With keys A, A, B, position 1 leads to 3; from 3 no other key follows, so the last position,
    // 3, is returned.
    for (int p = pos + 1; p <= count_; ++p)
        if (keyOf(p) != key) return p;
    return std::max(1, count_);
}

int ReaderList::previousGroup(int pos) {
    if (sort_ == SORT_NONE || gathered_) return pos;
    std::string key = keyOf(pos);
    for (int p = pos - 1; p >= 1; --p)
        if (keyOf(p) != key) return p;
    return 1;
}

void ReaderList::buildThreadMap() {
    thread_map_built_ = true;
    for (int pos = 1; pos <= count_; ++pos) {
        uint64_t key;
        if (gathered_) {
            GatheredMessage e;
            if (!gathered_->entry(pos, e)) continue;
            key = threadKey(e.area, e.header.number);
        } else {
            int n = messageAt(pos);
            uint32_t number = !headers_.empty() ? headers_[n - 1].number : packet_.messageNumber(n);
            key = threadKey(area_, number);
        }
        // emplace keeps the first entry, so a repeated number leads to its earliest position.
        thread_map_.emplace(key, pos);
    }
}

int ReaderList::positionOfNumber(uint32_t number) {
    if (number == 0) return 0;
    if (!thread_map_built_) {
        // messageNumber may replace the current header; keep it.
        msgbase::MessageHeader keep = msgbase::currentHeader();
        buildThreadMap();
        msgbase::currentHeader() = keep;
    }
    // The same number may occur in several areas of a gathered list, so the area of the loaded
    // entry is part of the key.
    int area = gathered_ ? entry_.area : area_;
    auto it = thread_map_.find(threadKey(area, number));
    return it == thread_map_.end() ? 0 : it->second;
}

void ReaderList::clearExclusions() {
    for (int pos = 1; pos <= count_; ++pos) {
        uint16_t word = statusAt(pos);
        if (word & kExcluded) writeStatusAt(pos, static_cast<uint16_t>(word & ~kExcluded));
    }
    // The copy in memory is cleared too; otherwise the next toggleStatus() would write the bit
    // back.
    if (count_ > 0 && (status_ & kExcluded)) status_ &= static_cast<uint16_t>(~kExcluded);
}

}  // namespace quillon::reader
