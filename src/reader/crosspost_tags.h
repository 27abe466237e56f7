#pragma once
// The crosspost selection and its tag file "ATAGGED.DAT" in the Work path:
// one byte per area of the open packet, byte n - 1 for area n, 0 not
// tagged, 1 tagged. The file is made anew, all zeros, for every selection;
// after a confirmed selection it stays open for the composer, which posts
// one copy to every tagged area.
//
// Invariant: while the file is open, the window holds the tag bytes of
// areas first .. first + size - 1 as they are in the file; a toggle writes
// its single byte at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "reader/area_pick_list.h"

namespace quillon::reader {

constexpr const char* kTagFileName = "ATAGGED.DAT";
constexpr size_t kTagWindowBytes = 4096;
constexpr uint8_t TAG_CLEAR = 0;
constexpr uint8_t TAG_SET = 1;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

#pragma pack(push, 1)
// One byte of the tag file.
struct AreaTagByte {
    uint8_t tagged;  // TAG_CLEAR or TAG_SET
};
#pragma pack(pop)
static_assert(sizeof(AreaTagByte) == 1);
static_assert(offsetof(AreaTagByte, tagged) == 0);

class CrosspostTags : public AreaTags {
public:
    ~CrosspostTags() override;

    // Creates the file afresh with `areas` zero bytes (written in blocks of
    // up to 4096). False when it cannot be created or written; the file is
    // closed then.
    bool create(const std::string& path, int areas);
    void close();
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return file_.path(); }
    int areaCount() const { return areas_; }

    // Whether the byte of an area is non-zero; false for an area outside
    // the file.
    bool tagged(int area) override;
    // Flips an area's byte in the window and in the file.
    bool toggle(int area) override;
    // The tagged areas in area order.
    std::vector<int> taggedAreas();

    int windowFirst() const { return window_first_; }
    size_t windowSize() const { return window_.size(); }

private:
    // Makes the window start at `area` when the area lies outside it.
    bool loadWindow(int area);
    platform::DosFile file_;
    int areas_ = 0;
    int window_first_ = 1;
    std::vector<AreaTagByte> window_;
};

// The program-wide tag file the selection fills and the composer reads.
CrosspostTags& crosspostTags();
// Work path + "ATAGGED.DAT".
std::string tagFilePath();

// Title of the selection (its caption is kLangCrosspostCaption).
constexpr const char* kCrosspostTitle = "Crosspost; which area(s)";

// The crosspost selection: the pick list in tagging mode over a fresh tag
// file. True when the user confirmed with Enter (the file then stays open);
// false on Esc (file closed) or when the file cannot be created.
bool crosspostAreas();

}  // namespace quillon::reader
