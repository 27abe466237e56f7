#pragma once
// The area change list: which areas the user asks the board to add to or
// drop from the packet. One byte per area of the open packet, in area
// order (area n, from 1, at offset n - 1), kept in the file "OFFLINE.TMP"
// in the Work path while the offline configuration screens work on it:
//
//   AREA_UNCHANGED (0)  no change
//   AREA_ADD       (1)  add the area
//   AREA_DROP      (2)  drop the area
//
// The list is made afresh, all zero, at every entry to the offline
// configuration screens and handed to the open packet's
// loadOfflineConfig and saveOfflineConfig. The family's own request files
// carry the changes from one entry to the next. How a family uses it:
//
//   loadOfflineConfig(changes): read the family's own request file (as an
//     earlier saveOfflineConfig or an old reply packet left it) and mark
//     each area it names with changes.set(area, AREA_ADD or AREA_DROP);
//     a family that keeps the list as it is copies it in whole with
//     changes.loadFrom(path).
//   saveOfflineConfig(changes): walk the marks with changes.forEachChange
//     and write one request per marked area (packet.areaTag(area) and
//     areaTitle(area) name it), or keep the whole list with
//     changes.saveTo(path); set the packet's offline_config_changed when
//     there is something to send, so that the closing builds a reply
//     packet even without replies.
//
// A file left shorter than the number of areas reads as "no change" for
// the missing areas; bytes past the number of areas are never read, and a
// byte other than 1 or 2 reads as no change.
//
// Invariant: the window holds bytes first..last of the file (empty when
// last < first); set() writes its single byte to the file at once and to
// the window when the area lies in it.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/dos_files.h"

namespace quillon::msgbase {

constexpr uint8_t AREA_UNCHANGED = 0;
constexpr uint8_t AREA_ADD = 1;
constexpr uint8_t AREA_DROP = 2;

class AreaChanges {
public:
    static constexpr const char* kFileName = "OFFLINE.TMP";
    static constexpr int kWindowSize = 1024;

    AreaChanges() = default;
    AreaChanges(const AreaChanges&) = delete;
    AreaChanges& operator=(const AreaChanges&) = delete;

    // Creates (or empties) the file and writes one zero byte per area.
    // False, and closed, when it cannot be created or filled.
    bool create(const std::string& path, int area_count);
    // Opens an existing file as it stands for area_count areas. False when
    // it cannot be opened for reading and writing.
    bool open(const std::string& path, int area_count);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }
    int areaCount() const { return area_count_; }

    // The change byte of an area: AREA_UNCHANGED outside 1..areaCount(),
    // past the end of the file, or for any value but AREA_ADD and
    // AREA_DROP. Reading outside the window reloads it with up to 1024
    // bytes from that area on.
    uint8_t get(int area);
    // Writes one area's byte to the file at once. False outside
    // 1..areaCount(), for a value that is not one of the three, or when the
    // byte cannot be written.
    bool set(int area, uint8_t value);
    // Empties the window (the next get reads the file again).
    void emptyWindow();
    // First and last area the window holds (last < first: empty).
    int windowFirst() const { return first_; }
    int windowLast() const { return last_; }

    // Calls fn(area, value) for every area marked AREA_ADD or AREA_DROP,
    // in area order, reading the file through the window.
    void forEachChange(const std::function<void(int area, uint8_t value)>& fn);
    // Writes the whole list afresh from its start, value(area) for each
    // area, and empties the window. False when a write fails.
    bool rewrite(const std::function<uint8_t(int area)>& value);

    // Takes the list from a file that holds it byte for byte (another copy
    // kept by a family): the first areaCount() bytes, missing ones as no
    // change. False, and the list unchanged, when the file cannot be read.
    bool loadFrom(const std::string& path);
    // Writes the whole list (areaCount() bytes) to path, under a scratch
    // name renamed into place. False when it cannot be written.
    bool saveTo(const std::string& path);

private:
    bool loadWindow(int area);

    platform::DosFile file_;
    int area_count_ = 0;
    std::array<uint8_t, kWindowSize> window_{};
    int first_ = 1;
    int last_ = 0;
};

}  // namespace quillon::msgbase
