/*
 * Keeps one change byte per area in a file and reads it through a window of 1024 bytes, so that
 * walking the areas in order does not cost a read per area. create or open must succeed first; on
 * a closed list get answers no change and the writing calls fail. Writes go straight to the file,
 * and the window is then updated or emptied so that the two agree. The whole-list calls share one
 * routine that writes in pieces.
 */
#include "msgbase/area_changes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quillon::msgbase {

namespace {

constexpr size_t kCopyPiece = 4096;

// Any other byte becomes no change; set also uses this as its test, accepting just the values that
// come back as they went in.
uint8_t changeValue(uint8_t byte) { return byte == AREA_ADD || byte == AREA_DROP ? byte : AREA_UNCHANGED; }

// Writes count bytes of value(first + i) at the file's current position,
// in pieces.
bool writeValues(platform::DosFile& file, int count, const std::function<uint8_t(int area)>& value) {
    std::vector<uint8_t> piece(kCopyPiece);
    for (int done = 0; done < count;) {
        const int n = std::min<int>(count - done, int(piece.size()));
        // Areas count from 1: the first piece asks for 1 to 4096, the second starts at 4097.
        for (int i = 0; i < n; ++i) piece[size_t(i)] = value(done + i + 1);
        if (!file.write(piece.data(), size_t(n))) return false;
        done += n;
    }
    return true;
}

}  // namespace

bool AreaChanges::create(const std::string& path, int area_count) {
    close();
    area_count_ = std::max(area_count, 0);
    if (!file_.open(path, platform::OpenMode::Create)) return false;
    if (!writeValues(file_, area_count_, [](int) { return AREA_UNCHANGED; })) {
        close();
        return false;
    }
    return true;
}

bool AreaChanges::open(const std::string& path, int area_count) {
    close();
    area_count_ = std::max(area_count, 0);
    return file_.open(path, platform::OpenMode::ReadWrite);
}

void AreaChanges::close() {
    file_.close();
    area_count_ = 0;
    emptyWindow();
}

void AreaChanges::emptyWindow() {
    first_ = 1;
    last_ = 0;
}

bool AreaChanges::loadWindow(int area) {
    // Emptied first, so a failed seek or read leaves no old bytes to be taken for this area.
    emptyWindow();
    if (!file_.seek(area - 1)) return false;
    // Near the end less is wanted: of 1500 areas, area 1100 asks for 401 bytes.
    const size_t want = size_t(std::min(kWindowSize, area_count_ - area + 1));
    const size_t got = file_.read(window_.data(), want);
    if (got == 0) return false;
    first_ = area;
    last_ = area + int(got) - 1;
    return true;
}

uint8_t AreaChanges::get(int area) {
    if (!isOpen() || area < 1 || area > area_count_) return AREA_UNCHANGED;
    if ((area < first_ || area > last_) && !loadWindow(area)) return AREA_UNCHANGED;
    return changeValue(window_[size_t(area - first_)]);
}

bool AreaChanges::set(int area, uint8_t value) {
    if (!isOpen() || area < 1 || area > area_count_ || changeValue(value) != value) return false;
    if (!file_.seek(area - 1) || !file_.write(&value, 1)) {
        // What the window held of this byte may no longer be what the file holds.
        emptyWindow();
        return false;
    }
    if (area >= first_ && area <= last_) window_[size_t(area - first_)] = value;
    return true;
}

void AreaChanges::forEachChange(const std::function<void(int area, uint8_t value)>& fn) {
    for (int area = 1; area <= area_count_; ++area) {
        const uint8_t v = get(area);
        if (v != AREA_UNCHANGED) fn(area, v);
    }
}

bool AreaChanges::rewrite(const std::function<uint8_t(int area)>& value) {
    emptyWindow();
    if (!isOpen() || !file_.seek(0)) return false;
    return writeValues(file_, area_count_, [&](int area) { return changeValue(value(area)); });
}

bool AreaChanges::loadFrom(const std::string& path) {
    if (!isOpen()) return false;
    platform::DosFile in;
    if (!in.open(path, platform::OpenMode::Read)) return false;
    // The file is read in full before the list is touched; AREA_UNCHANGED stands for what it
    // lacks.
    std::vector<uint8_t> bytes(size_t(area_count_), AREA_UNCHANGED);
    size_t have = 0;
    while (have < bytes.size()) {
        const size_t got = in.read(bytes.data() + have, std::min(kCopyPiece, bytes.size() - have));
        if (got == 0) break;
        have += got;
    }
    return rewrite([&](int area) { return bytes[size_t(area - 1)]; });
}

bool AreaChanges::saveTo(const std::string& path) {
    if (!isOpen()) return false;
    const std::string scratch = path + "$";
    platform::DosFile out;
    if (!out.open(scratch, platform::OpenMode::Create)) return false;
    bool ok = writeValues(out, area_count_, [this](int area) { return get(area); });
    out.close();
    // The scratch file is closed before the rename, and the old file at path is not replaced
    // unless all the writing went well.
    ok = ok && std::rename(scratch.c_str(), path.c_str()) == 0;
    if (!ok) platform::deleteFile(scratch);
    return ok;
}

}  // namespace quillon::msgbase
