#pragma once
// The archiver settings of the configuration record, as the archiver
// operations take them.

#include "frame/config_record.h"
#include "packets/archiver.h"

namespace quillon::packets {

// Command lines by archiver type, "Display archiver output", and the Work
// path, Reply work path, Reply packets and Unpacked packets directories.
ArchiverSettings archiverSettings(const frame::ConfigRecord& record);
// The same from the program-wide record.
ArchiverSettings archiverSettings();

}  // namespace quillon::packets
