/*
 * Reads a host information file's header, prepares an empty area window over its areas, and turns
 * the header's version byte into a family code.
 */
#include "msgbase/host_areas.h"

namespace quillon::msgbase {

bool HostAreas::openHostFile(const std::string& path) {
    if (!area_file_.open(path, platform::OpenMode::Read)) return false;
    return readAreaFileHeader() && allocateAreaWindow();
}

uint8_t HostAreas::hostFamily() const {
    switch (areaFileHeader().version) {
    case 0: return FAMILY_QWK;
    case 253: return FAMILY_OMEN;
    case 254: return FAMILY_HIPPO;
    default: return FAMILY_BLUEWAVE;
    }
}

}  // namespace quillon::msgbase
