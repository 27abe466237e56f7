/*
 * Lets the user edit the list of files to request from the board and keeps it in a file of
 * fixed-size records named after the packet. editFileRequests checks that requests are allowed,
 * reads the names, runs one entry field after another and writes the names back on F10 only.
 * Reading always yields FILE_REQUEST_LIMIT names, blank where the file has none, so the fields can
 * be indexed directly. Writing drops blank names, and a list with none left removes the file.
 */
#include "reader/file_requests.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frame/language_format.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet.h"
#include "msgbase/packet_names.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"
#include "reader/reader_hooks.h"
#include "ui/colour_slots.h"
#include "ui/dialogs.h"
#include "ui/language_strings.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/texts.h"

namespace quillon::reader {

namespace {

constexpr size_t kRecord = sizeof(FileRequestRecord);

void notAllowedBox() {
    const std::string& text = ui::lang(kLangRequestsNotAllowed);
    const int half = ui::screen().screen_width() / 2;
    const int middle = ui::screen().screen_height() / 2;
    const int len = static_cast<int>(text.size());
    ui::ScreenGuard guard;
    // The box grows from the screen's centre: on 80 by 25 a text of 20 characters gives columns 28
    // to 52 and rows 10 to 14.
    ui::drawWindow(half - len / 2 - 2, middle - 2, half + len / 2 + 2, middle + 2, ui::colour(kSlotDialogBody),
                   ui::colour(kSlotDialogTitle));
    ui::putCentred(middle, text, ui::colour(kSlotDialogStress));
    ui::pauseSeconds(2);
}

}  // namespace

std::string fileRequestPath() {
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    // An empty path means there is no usable place for the file; reading then gives blank names
    // and writing fails.
    if (dir.empty() || !msgbase::usablePacketIdentifier(owner.identifier())) return {};
    return platform::caselessPath(dir, owner.identifier() + ".REQ");
}

std::vector<std::string> readFileRequests(const std::string& path) {
    std::vector<std::string> names(FILE_REQUEST_LIMIT);
    platform::DosFile file;
    if (path.empty() || !file.open(path, platform::OpenMode::Read)) return names;
    // Zeroed beforehand, so the records a short file lacks come out as empty names, and the count
    // read need not be checked.
    char bytes[FILE_REQUEST_LIMIT * kRecord] = {};
    file.read(bytes, sizeof bytes);
    for (int k = 0; k < FILE_REQUEST_LIMIT; ++k) {
        const char* record = bytes + size_t(k) * kRecord;
        // strnlen stops at the name length, so a name that fills its field without a closing zero
        // is not read on into the next record.
        names[size_t(k)] = std::string(record, strnlen(record, FILE_REQUEST_NAME_LENGTH));
    }
    return names;
}

bool writeFileRequests(const std::string& path, const std::vector<std::string>& names) {
    if (path.empty()) return false;
    std::string bytes;
    for (const std::string& name : names) {
        const std::string kept = trimBlanks(name, " ").substr(0, FILE_REQUEST_NAME_LENGTH);
        // Skipping blanks closes the gaps: "A.ZIP", "", "B.ZIP" become records 0 and 1 and show in
        // the first two fields next time.
        if (kept.empty()) continue;
        // Tested after the blank names are skipped, so only names that are kept count towards the
        // limit.
        if (bytes.size() == FILE_REQUEST_LIMIT * kRecord) break;
        // The zeroed record fills the rest of a short name with zeros, which is where reading
        // finds its end.
        FileRequestRecord record{};
        std::memcpy(record.name, kept.data(), kept.size());
        bytes.append(reinterpret_cast<const char*>(&record), kRecord);
    }
    // No names means no file. It is a success when there was none to begin with or when deleting
    // it works.
    if (bytes.empty()) return !platform::pathExists(path) || platform::deleteFile(path);
    // The new list is written beside the old one and renamed over it when complete, so a failed
    // write leaves the old file whole. The scratch file is removed on failure.
    const std::string scratch = path + ".$$$";
    std::error_code ec;
    if (platform::writeWholeFile(scratch, bytes)) std::filesystem::rename(scratch, path, ec);
    else ec = std::make_error_code(std::errc::io_error);
    if (ec) platform::deleteFile(scratch);
    return !ec;
}

void editFileRequests() {
    const msgbase::MailPacket* packet = msgbase::openedPacket();
    if (!packet) return;
    if (!packet->info.file_requests_allowed || packet->info.max_file_requests == 0) {
        notAllowedBox();
        return;
    }
    // The hook is optional; when one is installed and answers false, editing ends before the
    // request file is read.
    if (const auto& settled = readerHooks().reply_packet_settled; settled && !settled()) return;
    const std::string path = fileRequestPath();
    std::vector<std::string> names = readFileRequests(path);
    // A limit of 0 has already been turned away, so n can serve as the divisor when the fields
    // wrap round.
    const int n = std::min<int>(packet->info.max_file_requests, FILE_REQUEST_LIMIT);

    const int width = ui::screen().screen_width();
    const int middle = ui::screen().screen_height() / 2;
    const int half_width = width / 2;
    const int w = static_cast<int>(ui::lang(kLangRequestEntryLabel).size()) + 11;
    // The wider of the bottom line and the entry row sets the window's width. On 80 columns a
    // label of 19 makes w 30; with a bottom line of 40, half is 20, the window spans columns 17 to
    // 63, labels start at column 25 and fields at 44.
    const int half = std::max(static_cast<int>(ui::lang(kLangRequestBottomLine).size()), w) / 2;
    const int x1 = half_width - half - 3, x2 = half_width + half + 3;
    const int y1 = middle - 6, y2 = middle + 5;
    const int label_col = half_width - w / 2;
    const int entry_col = half_width + w / 2 - 11 - half % 2;

    ui::ScreenGuard guard;
    ui::drawWindow(x1, y1, x2, y2, ui::colour(kSlotMainWindow), ui::colour(kSlotMainTitle));
    const std::string bottom = " " + ui::lang(kLangRequestBottomLine) + " ";
    ui::putString(x1 + (x2 - x1 + 1 - static_cast<int>(bottom.size())) / 2, y2, bottom, ui::colour(kSlotMainTitle));
    auto drawEntry = [&](int k) {
        std::string shown = names[size_t(k)].substr(0, FILE_REQUEST_NAME_LENGTH);
        // Padding to the full width wipes what is left of a longer name shown before.
        shown.resize(FILE_REQUEST_NAME_LENGTH, ' ');
        ui::putString(entry_col, y1 + 1 + k, shown, ui::colour(kSlotMainHotKey));
    };
    for (int k = 0; k < n; ++k) {
        ui::putString(label_col, y1 + 1 + k, frame::formatLanguageString(kLangRequestEntryLabel, {k + 1}), ui::colour(kSlotMainText));
        drawEntry(k);
    }
    int k = 0;
    for (;;) {
        // A reference into names, so the edited text is kept when the cursor moves to another
        // field.
        std::string& name = names[size_t(k)];
        const int code = ui::editField(entry_col, y1 + 1 + k, FILE_REQUEST_NAME_LENGTH, FILE_REQUEST_NAME_LENGTH,
                                       name, ui::EF_UPPER | ui::EF_NO_MARKS | ui::EF_NAV_EXIT,
                                       ui::colour(kSlotMainHotKey), ui::colour(kSlotMainText),
                                       ui::colour(kSlotFieldScrollMark));
        // Trimmed before it is redrawn, so the field shows the name as it will be stored.
        name = trimBlanks(name, " ");
        drawEntry(k);
        switch (code) {
            case ui::EDIT_DONE:
            // Both directions wrap: with three fields, next from index 2 gives 0, and previous
            // from 0 gives 2. Adding n first keeps the value from going negative.
            case ui::EDIT_NEXT: k = (k + 1) % n; break;
            case ui::EDIT_PREV: k = (k + n - 1) % n; break;
            case ui::EDIT_F10:
                // Only the fields shown are sent: a longer file left by
                // another program cannot ask for more than the board allows.
                names.resize(size_t(n));
                writeFileRequests(path, names);
                return;
            // Leaves without writing, so the request file stays as it was read.
            case ui::EDIT_ESCAPE: return;
            default: break;  // F5
        }
    }
}

}  // namespace quillon::reader
