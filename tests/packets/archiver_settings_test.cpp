/*
 * Checks how the fixed-size text fields and flags of a configuration record become archiver
 * settings: one pack and one unpack command for each archiver type, the directories and the output
 * switch.
 */
#include "packets/archiver_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fixed_text.h"

namespace quillon::packets {
namespace {

TEST(ArchiverSettings, CommandLinesByTypeAndTheDirectories) {
    frame::ConfigRecord r;
    // Zeroing makes every field an empty text, so a command that is not set below, such as the Aux
    // pack command, comes out as "".
    std::memset(&r, 0, sizeof r);
    setFieldText(r.zip_pack_cmd, "zip -9 -j");
    setFieldText(r.zip_unpack_cmd, "unzip -o -j");
    setFieldText(r.arj_unpack_cmd, "arj e -y");
    setFieldText(r.rar_unpack_cmd, "unrar-free -x");
    setFieldText(r.lha_unpack_cmd, "lha xfi");
    setFieldText(r.uc2_pack_cmd, "uc2 a");
    setFieldText(r.aux_unpack_cmd, "7z e -y");
    setFieldText(r.work_dir, "/q/WORK/");
    // Has no closing slash, unlike the other directories, and must come out just as it is stored.
    setFieldText(r.reply_work_dir, "/q/REPLY");
    setFieldText(r.reply_packet_dir, "/q/UPLOAD/");
    setFieldText(r.unpacked_dir, "/q/PACKETS/");
    // 0x1B has bits 0x10, 0x08, 0x02 and 0x01 set but not 0x04, the bit that shows the output.
    r.display_flags = 0x1B;  // the default: archiver output hidden

    ArchiverSettings s = archiverSettings(r);
    EXPECT_EQ(s.packCommand(ArchiverType::Zip), "zip -9 -j");
    EXPECT_EQ(s.unpackCommand(ArchiverType::Zip), "unzip -o -j");
    EXPECT_EQ(s.unpackCommand(ArchiverType::Arj), "arj e -y");
    EXPECT_EQ(s.unpackCommand(ArchiverType::Rar), "unrar-free -x");
    EXPECT_EQ(s.unpackCommand(ArchiverType::Lha), "lha xfi");
    EXPECT_EQ(s.packCommand(ArchiverType::Uc2), "uc2 a");
    EXPECT_EQ(s.unpackCommand(ArchiverType::Aux), "7z e -y");
    EXPECT_EQ(s.packCommand(ArchiverType::Aux), "");
    EXPECT_FALSE(s.display_output);
    EXPECT_EQ(s.work_dir, "/q/WORK/");
    EXPECT_EQ(s.reply_work_dir, "/q/REPLY");
    EXPECT_EQ(s.reply_packet_dir, "/q/UPLOAD/");
    EXPECT_EQ(s.unpacked_dir, "/q/PACKETS/");

    r.display_flags = 0x04;
    EXPECT_TRUE(archiverSettings(r).display_output);
}

TEST(ArchiverSettings, ACommandLineFillingItsFieldStaysInside) {
    frame::ConfigRecord r;
    std::memset(&r, 0, sizeof r);
    // A full field has no end mark, so the reader must stop at the field's size of 256. Reading on
    // to the next NUL would bring in bytes from outside the field.
    std::memset(r.zip_pack_cmd, 'z', sizeof r.zip_pack_cmd);  // no NUL
    setFieldText(r.zip_unpack_cmd, "unzip");
    EXPECT_EQ(archiverSettings(r).packCommand(ArchiverType::Zip), std::string(256, 'z'));
}

}  // namespace
}  // namespace quillon::packets
