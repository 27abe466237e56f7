#pragma once
// The fixed screens of start-up: the desktop with its top line, the banner
// window, the start-up notice and the command-line help.

namespace quillon::frame {

// Top line with the product name, the idle work switched on (clock drawn at
// once), and the desktop pattern below it.
void drawDesktop();
// The banner window that stays behind the main menu.
void drawBanner();
// Makes the desktop (with the banner when asked) the bottom screen, drawn
// again at a new screen size (ui::RedrawLayer); replaces an earlier one.
void keepDesktopDrawn(bool with_banner);
// The beta notice: shown for 10 seconds or until a key.
void showStartupNotice();
// The command-line help; waits for one key. Drawn before the language
// file is loaded, so it uses fixed texts only.
void showCommandLineHelp();

}  // namespace quillon::frame
