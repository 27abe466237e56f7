/*
 * Keeps one tag byte per area in a file and reads it through a window of at most 4096 bytes in
 * memory. tagged and toggle both go through loadWindow, which moves the window to the area asked
 * for. crosspostAreas makes a new file, runs the pick list on it and leaves it open only after
 * Enter, so that the tags can be read afterwards through crosspostTags().
 */
#include "reader/crosspost_tags.h"

#include <algorithm>
#include <cstring>

#include "frame/config_record.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "platform/fixed_text.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

CrosspostTags::~CrosspostTags() { close(); }

bool CrosspostTags::create(const std::string& path, int areas) {
    close();
    if (!file_.open(path, platform::OpenMode::Create)) return false;
    areas_ = std::max(0, areas);
    std::vector<uint8_t> zeros(std::min<size_t>(kTagWindowBytes, size_t(areas_)), 0);
    // 10000 areas are written as blocks of 4096, 4096 and 1808 bytes. With no areas nothing is
    // written and the empty file still counts as created.
    for (size_t left = size_t(areas_); left > 0;) {
        const size_t block = std::min(left, kTagWindowBytes);
        if (!file_.write(zeros.data(), block)) {
            close();
            return false;
        }
        left -= block;
    }
    return true;
}

void CrosspostTags::close() {
    file_.close();
    window_.clear();
    window_.shrink_to_fit();
    window_first_ = 1;
    areas_ = 0;
}

bool CrosspostTags::loadWindow(int area) {
    if (!file_.isOpen() || area < 1 || area > areas_) return false;
    // After create or close the window is empty, so this test fails and the first access reads the
    // file.
    if (area >= window_first_ && area < window_first_ + static_cast<int>(window_.size())) return true;
    // The file may have been cut short behind our back: read what is there.
    const int64_t size = file_.size();
    const int64_t offset = area - 1;
    if (size <= offset || !file_.seek(offset)) return false;
    // The window begins at the area asked for: area 5000 of 10000 loads areas 5000 to 9095. Near
    // the end it is shorter, as neither the file's size nor the area count may be passed.
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(
        {size - offset, int64_t(kTagWindowBytes), int64_t(areas_) - offset}));
    window_.assign(wanted, AreaTagByte{TAG_CLEAR});
    const size_t got = file_.read(window_.data(), wanted);
    window_.resize(got);
    window_first_ = area;
    return got > 0;
}

bool CrosspostTags::tagged(int area) {
    if (!loadWindow(area)) return false;
    // Any non-zero byte counts as tagged, and toggle clears such a byte to 0.
    return window_[size_t(area - window_first_)].tagged != TAG_CLEAR;
}

bool CrosspostTags::toggle(int area) {
    if (!loadWindow(area)) return false;
    AreaTagByte& b = window_[size_t(area - window_first_)];
    const uint8_t before = b.tagged;
    b.tagged = before != TAG_CLEAR ? TAG_CLEAR : TAG_SET;
    // Reading the window moved the file position, so the write needs its own seek.
    if (file_.seek(area - 1) && file_.write(&b, 1)) return true;
    // Not stored: the window keeps showing what the file holds.
    b.tagged = before;
    return false;
}

std::vector<int> CrosspostTags::taggedAreas() {
    std::vector<int> out;
    // Going upwards, the window is reloaded once for every 4096 areas.
    for (int a = 1; a <= areas_; ++a)
        if (tagged(a)) out.push_back(a);
    return out;
}

CrosspostTags& crosspostTags() {
    static CrosspostTags tags;
    return tags;
}

std::string tagFilePath() {
    const std::string work = platform::normalizePath(fieldText(frame::config().work_dir));
    return platform::joinPath(work, kTagFileName);
}

bool crosspostAreas() {
    msgbase::MailPacket* p = msgbase::openedPacket();
    if (!p) return false;
    CrosspostTags& tags = crosspostTags();
    ui::ScreenGuard guard;
    drawAreaPickWindow(kCrosspostTitle);
    const std::string caption = " " + ui::lang(kLangCrosspostCaption) + " ";
    ui::putString(ui::centredColumn(static_cast<int>(caption.size())), ui::screen().screen_height() - 1,
                  caption, ui::colour(kSlotPickTitle));
    // Must come before pickArea, whose first drawing already asks for the tags.
    if (!tags.create(tagFilePath(), p->info.area_count)) return false;
    AreaCursor cursor = cursorAtArea(currentWriteArea());
    const int chosen = pickArea(&tags, cursor);
    guard.restore();
    // The area number itself is not used: Enter confirms the tags as they stand and does not tag
    // the area under the bar.
    if (chosen == 0) {
        tags.close();
        return false;
    }
    return true;
}

}  // namespace quillon::reader
