#pragma once
// The message view's commands, numbered as the key bindings file
// "readmsg.kbd" (and its text source data/readmsg.kbd.txt) numbers them.
// The keyboard editor lists them by these numbers; the message view
// dispatches on them.

#include <cstdint>

namespace quillon::frame {

enum class ReaderCommand : uint8_t {
    None = 0,  // no binding for the key
    LineUp = 1,
    LineDown = 2,
    PageUp = 3,
    PageDown = 4,
    TextStart = 5,
    TextEnd = 6,
    NextMessage = 7,
    PreviousMessage = 8,
    NextInThread = 9,
    PreviousInThread = 10,
    NextGroup = 11,
    PreviousGroup = 12,
    FirstMessage = 13,
    LastMessage = 14,
    JumpToMessage = 15,
    Quit = 16,
    ReplyToSender = 17,
    ReplyInOtherArea = 18,
    NetmailReply = 19,
    ReplyToAddressee = 20,
    ReplyToAddresseeInOtherArea = 21,
    NewMessageInArea = 22,
    NewMessageInChosenArea = 23,
    ForwardMessage = 24,
    SelectInboundTable = 25,
    SelectOutboundTable = 26,
    SaveToFile = 27,
    TitleScan = 28,
    StealTagline = 29,
    StealAndEditTagline = 30,
    ToggleHiddenLines = 31,
    ZipToReply = 32,
    OutboundMail = 33,
    ViewAnsi = 34,
    ShowAddressBook = 35,
    AdoptToAddressBook = 36,
    ToggleReplyMark = 37,
    ToggleSaveMark = 38,
    TogglePrintMark = 39,
    ToggleDeleteMark = 40,
    ToggleRead = 41,
    ToggleReplied = 42,
    ToggleSaved = 43,
    TogglePrinted = 44,
    DosShell = 45,
    SetupScreens = 46,
    OnlineHelp = 47,
    ToggleRot13 = 48,
    KeywordSearch = 49,
    PgpAddKeys = 50,
    ToggleReformat = 51,
};

inline constexpr ReaderCommand kFirstReaderCommand = ReaderCommand::LineUp;
inline constexpr ReaderCommand kLastReaderCommand = ReaderCommand::ToggleReformat;

// The number of a command in the key bindings file.
constexpr int commandNumber(ReaderCommand command) { return static_cast<int>(command); }

// True for the numbers 1..51 that name a command.
constexpr bool isReaderCommand(int number) {
    return number >= commandNumber(kFirstReaderCommand) && number <= commandNumber(kLastReaderCommand);
}

}  // namespace quillon::frame
