/*
 * Copies the archiver fields of a configuration record into an ArchiverSettings; the record is
 * only read.
 */
#include "packets/archiver_settings.h"

#include "platform/fixed_text.h"

namespace quillon::packets {

ArchiverSettings archiverSettings(const frame::ConfigRecord& r) {
    ArchiverSettings s;
    // The auto parameters accept whatever type each record field has. The archiver type is the
    // index, as in packCommand and unpackCommand.
    auto set = [&s](ArchiverType t, const auto& pack, const auto& unpack) {
        s.pack_cmd[static_cast<size_t>(t)] = fieldText(pack);
        s.unpack_cmd[static_cast<size_t>(t)] = fieldText(unpack);
    };
    set(ArchiverType::Aux, r.aux_pack_cmd, r.aux_unpack_cmd);
    set(ArchiverType::Zip, r.zip_pack_cmd, r.zip_unpack_cmd);
    set(ArchiverType::Arj, r.arj_pack_cmd, r.arj_unpack_cmd);
    set(ArchiverType::Rar, r.rar_pack_cmd, r.rar_unpack_cmd);
    set(ArchiverType::Lha, r.lha_pack_cmd, r.lha_unpack_cmd);
    set(ArchiverType::Uc2, r.uc2_pack_cmd, r.uc2_unpack_cmd);
    s.display_output = (r.display_flags & frame::DF_ARCHIVER_OUTPUT) != 0;
    s.work_dir = fieldText(r.work_dir);
    s.reply_work_dir = fieldText(r.reply_work_dir);
    s.reply_packet_dir = fieldText(r.reply_packet_dir);
    s.unpacked_dir = fieldText(r.unpacked_dir);
    return s;
}

// Built anew on each call: a result that is kept does not follow later changes to the
// configuration.
ArchiverSettings archiverSettings() { return archiverSettings(frame::config()); }

}  // namespace quillon::packets
