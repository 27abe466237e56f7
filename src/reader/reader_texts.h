#pragma once
// The language strings and colour slots of the reader screen, by role.

namespace quillon::reader {

// Language strings.
constexpr int kLangPersonalCaption = 64;    // caption of the personal-mail list
constexpr int kLangReplyMarkCaption = 65;   // caption of the reply-mark list
constexpr int kLangAreaCaption = 66;        // area caption on the header rule
constexpr int kLangScanArea = 68;           // title-scan column caption: area (gathered lists)
constexpr int kLangScanNumber = 69;         // title-scan column caption: number
constexpr int kLangScanFrom = 70;           // title-scan column caption: sender
constexpr int kLangScanTo = 71;             // title-scan column caption: addressee
constexpr int kLangScanSubject = 72;        // title-scan column caption: subject
constexpr int kLangMessageCaption = 73;     // header row 2 caption (position)
constexpr int kLangFromCaption = 74;        // header row 3 caption
constexpr int kLangToCaption = 75;          // header row 4 caption
constexpr int kLangSubjectCaption = 76;     // header row 5 caption
constexpr int kLangWait = 78;               // wait box while the list is prepared
constexpr int kLangRepliesTo = 79;          // thread link: the message this one answers
constexpr int kLangRepliedBy = 80;          // thread link: a message answering this one
constexpr int kLangLineCount = 81;          // line-count caption
constexpr int kLangJumpPrompt = 121;        // prompt of the jump-to-message box
constexpr int kLangFormatFailed = 199;      // a message text that cannot be shown
constexpr int kLangSearchEnded = 203;       // the search filter was removed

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
