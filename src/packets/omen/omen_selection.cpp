// The OMEN family's offline configuration: the board selection file
// "SELECT??.CNF" in the Reply work path, one line per board the door is to
// send (its area number), the area change list read from it and written
// back into it.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "msgbase/area_changes.h"
#include "msgbase/open_packet.h"
#include "packets/omen/omen_lines.h"
#include "packets/omen/omen_packet.h"
#include "packets/omen/omen_records.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

// The number a selection line begins with (blanks before it allowed, as a
// decimal number); false for a line that begins with none.
bool lineNumber(const std::string& line, unsigned long& number) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] < '0' || line[i] > '9') return false;
    number = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        number = std::min<unsigned long>(number * 10 + unsigned(line[i] - '0'), 0xFFFFFFFFul);
    return true;
}

}  // namespace

std::string OmenPacket::selectionPath() const {
    const std::string dir = replyDir();
    if (dir.empty() || !usableOmenBoardId(settings_.board_id)) return {};
    return platform::caselessPath(dir, omenSelectionName(settings_.board_id));
}

void OmenPacket::loadOfflineConfig(msgbase::AreaChanges& changes) {
    const std::string path = selectionPath();
    platform::DosFile f;
    if (path.empty() || !platform::fileExists(path) || !f.open(path, platform::OpenMode::Read)) return;
    // Every scanned board is dropped unless the file lists it.
    changes.rewrite([this](int area) { return areaIsScanned(area) ? msgbase::AREA_DROP : msgbase::AREA_UNCHANGED; });
    std::unordered_map<std::string, int> by_number;
    for (int a = info.area_count; a >= 1; --a) by_number[fieldText(areaRecord(a).area_number)] = a;
    OmenLineReader reader(f);
    while (std::optional<std::string> line = reader.next()) {
        unsigned long number = 0;
        if (!lineNumber(line->substr(0, 20), number)) continue;
        const auto found = by_number.find(std::to_string(number));
        if (found == by_number.end()) continue;
        const int area = found->second;
        changes.set(area, areaIsScanned(area) ? msgbase::AREA_UNCHANGED : msgbase::AREA_ADD);
    }
}

void OmenPacket::saveOfflineConfig(msgbase::AreaChanges& changes) {
    offline_config_changed = true;
    const std::string path = selectionPath();
    if (path.empty()) return;
    std::string text;
    for (int a = 1; a <= info.area_count; ++a) {
        const uint8_t change = changes.get(a);
        if (change == msgbase::AREA_ADD || (change == msgbase::AREA_UNCHANGED && areaIsScanned(a)))
            text += fieldText(areaRecord(a).area_number) + "\r\n";
    }
    // Under a scratch name first: a kill leaves the old selection or the
    // new one.
    const std::string scratch = path.substr(0, path.size() - 1) + "$";
    if (!platform::writeWholeFile(scratch, text) || std::rename(scratch.c_str(), path.c_str()) != 0)
        platform::deleteFile(scratch);
}

}  // namespace quillon::packets
