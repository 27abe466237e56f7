#pragma once
// The language strings and colour slots of the reader screen, by role.

namespace quillon::reader {

// Language strings.
constexpr int kLangPersonalCaption = 64;    // caption of the personal-mail list
constexpr int kLangReplyMarkCaption = 65;   // caption of the reply-mark list
constexpr int kLangAreaCaption = 66;        // area caption; "%s" takes the area tag
constexpr int kLangMessageCaption = 67;     // header row 2 caption (position)
constexpr int kLangFromCaption = 68;        // header row 3 caption
constexpr int kLangToCaption = 69;          // header row 4 caption
constexpr int kLangSubjectCaption = 70;     // header row 5 caption
constexpr int kLangScanNumber = 71;         // title-scan column caption: number
constexpr int kLangScanFrom = 72;           // title-scan column caption: sender
constexpr int kLangScanTo = 73;             // title-scan column caption: addressee
constexpr int kLangScanSubject = 74;        // title-scan column caption: subject
constexpr int kLangScanArea = 75;           // title-scan column caption: area (gathered lists)
constexpr int kLangWait = 76;               // wait box while the list is prepared
constexpr int kLangFormatFailed = 77;       // a message text that cannot be shown
constexpr int kLangJumpTitle = 78;          // title of the jump-to-message box
constexpr int kLangRepliesTo = 79;          // thread link: the message this one answers
constexpr int kLangRepliedBy = 80;          // thread link: a message answering this one
constexpr int kLangLineCount = 81;          // line-count caption
constexpr int kLangSearchEnded = 199;       // the search filter was removed
constexpr int kLangJumpPrompt = 203;        // prompt inside the jump box

// Colour slots (those of the text window are in text_painter.h).
constexpr int kSlotClockInReader = 87;
constexpr int kSlotClockElsewhere = 1;
constexpr int kSlotScanRow = 58;
constexpr int kSlotScanFrom = 59;
constexpr int kSlotScanFromUser = 60;
constexpr int kSlotScanTo = 61;
constexpr int kSlotScanToPersonal = 62;
constexpr int kSlotScanSubject = 63;
constexpr int kSlotScanBar = 65;
constexpr int kSlotScanExcluded = 66;
constexpr int kSlotHeaderRule = 88;
constexpr int kSlotHeaderTitle = 89;
constexpr int kSlotHeaderCaption = 90;
constexpr int kSlotPosition = 91;
constexpr int kSlotSender = 92;
constexpr int kSlotAddressee = 93;
constexpr int kSlotSubject = 94;
constexpr int kSlotDate = 95;
constexpr int kSlotPrivate = 96;
constexpr int kSlotStatusSet = 97;
constexpr int kSlotStatusClear = 98;
constexpr int kSlotMarkSet = 99;
constexpr int kSlotMarkClear = 100;

}  // namespace quillon::reader
