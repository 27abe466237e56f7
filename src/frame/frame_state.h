#pragma once
// The reader's program-wide start-up state: what the command line said and
// what the start screen looked like, so that the end of the program can put
// it back.

#include <cstdint>
#include <string>

namespace quillon::frame {

struct FrameState {
    std::string config_file_name = "QlnDOS.CFG";
    bool keep_video_mode = false;  // /v, or the configured mode is unusable
    uint8_t start_video_mode = 3;
    uint8_t start_char_height = 16;
    uint8_t start_cursor_start = 14;
    uint8_t start_cursor_end = 15;
    std::string command_line_packet;      // empty when none was given
    std::string command_line_packet_dir;  // its directory; empty for a bare name
    int main_menu_selection = 1;      // 1..4, kept between visits
    // The program's exit status: 1 once what the command line asked for
    // failed (its packet is missing or could not be opened).
    int exit_status = 0;
};

FrameState& frameState();

// The product texts.
inline constexpr const char* kTopLine = " Quillon/DOS v0.60b ";
inline constexpr const char* kProductName = "Quillon/DOS v0.60b";
inline constexpr const char* kBannerText = "Blue Wave, QWK, OMEN & Hippo v2 Compatible Offline Mail Reader";
inline constexpr const char* kInitialTitle = "Quillon/DOS";
inline constexpr const char* kFarewell = "Thanks for using Quillon/DOS!\n";

}  // namespace quillon::frame
