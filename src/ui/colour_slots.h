#pragma once
// The colour slots, as the colour file numbers them (from 0, in the order
// of the file; data/COLORS.CFG gives the role of each). Screens take their
// attributes with these: ui::colour(kSlotDialogBody). Slots 53 and 117 to
// 119 are not used. They live in the program's namespace so that every
// subsystem writes them the same way.

namespace quillon {

// Desktop and clock
inline constexpr int kSlotDesktopTop = 0;  // top line of the desktop and its banner text
inline constexpr int kSlotClock = 1;  // clock and date on the top line
inline constexpr int kSlotDesktopPattern = 2;  // desktop background pattern

// Main windows: menus, setup screens, forms
inline constexpr int kSlotMainWindow = 3;  // body and frame of main windows
inline constexpr int kSlotMainTitle = 4;  // title of main windows
inline constexpr int kSlotMainText = 5;  // menu entries and field labels; text inside an input field
inline constexpr int kSlotFieldScrollMark = 6;  // scroll marks of an input field
inline constexpr int kSlotMainHotKey = 7;  // hot-key letters; field values; the empty part of an input field
inline constexpr int kSlotMainBar = 8;  // highlight bar of menus and setup screens
inline constexpr int kSlotPgpOptionOff = 9;  // PGP options menu: an option that is not offered

// Mail packet selection
inline constexpr int kSlotSelectWindow = 10;  // window
inline constexpr int kSlotSelectTitle = 11;  // window title
inline constexpr int kSlotSelectEntry = 12;  // entries
inline constexpr int kSlotSelectDate = 13;  // dates
inline constexpr int kSlotSelectBar = 14;  // highlight bar

// Packet list
inline constexpr int kSlotListWindow = 15;  // window and the column divider
inline constexpr int kSlotListTitle = 16;  // window title
inline constexpr int kSlotListHeader = 17;  // column header
inline constexpr int kSlotListRow = 18;  // rows
inline constexpr int kSlotListRowUnpacked = 19;  // rows of packets kept unpacked
inline constexpr int kSlotListTime = 20;  // time
inline constexpr int kSlotListSize = 21;  // size
inline constexpr int kSlotListNeverOpened = 22;  // dashes of a packet never opened
inline constexpr int kSlotListMessages = 23;  // messages
inline constexpr int kSlotListPersonal = 24;  // personal messages
inline constexpr int kSlotListRead = 25;  // percentage read
inline constexpr int kSlotListType = 26;  // packet type
inline constexpr int kSlotListReply = 27;  // reply packet
inline constexpr int kSlotListBar = 28;  // highlight bar

// Opening a packet, packet information
inline constexpr int kSlotInfoBody = 29;  // window
inline constexpr int kSlotInfoTitle = 30;  // window title
inline constexpr int kSlotInfoLabel = 31;  // labels
inline constexpr int kSlotInfoValue = 32;  // values
inline constexpr int kSlotBoardRows = 33;  // BBS and sysop rows at the bottom
inline constexpr int kSlotInfoDim = 34;  // dimmed entries

// Dialog boxes
inline constexpr int kSlotDialogBody = 35;  // body and frame of dialog boxes
inline constexpr int kSlotDialogTitle = 36;  // title of dialog boxes
inline constexpr int kSlotDialogText = 37;  // normal text in dialog boxes; dialog entries
inline constexpr int kSlotDialogStress = 38;  // emphasised text in dialog boxes; dialog hot-key letters
inline constexpr int kSlotDialogBar = 39;  // highlight bar of dialog entries

// Question and help boxes
inline constexpr int kSlotQuestionBody = 40;  // body and frame of question and help boxes
inline constexpr int kSlotQuestionTitle = 41;  // title of question and help boxes
inline constexpr int kSlotHelpText = 42;  // text of help boxes
inline constexpr int kSlotQuestionStress = 43;  // emphasised line of question and help boxes
// delete dialogs of the packet lists: an entry that is not available
inline constexpr int kSlotDeleteUnavailable = 44;
// highlight bar of choice boxes (packet opening, message entry, personal
// mail, outbound mail)
inline constexpr int kSlotChoiceBar = 45;

// Reply composer
inline constexpr int kSlotFormWindow = 46;  // header form: window
inline constexpr int kSlotFormTitle = 47;  // header form: title
inline constexpr int kSlotFormLabel = 48;  // labels
inline constexpr int kSlotFormField = 49;  // field text
inline constexpr int kSlotFormOptionOff = 50;  // an option that does not apply
inline constexpr int kSlotFormHotKey = 51;  // hot-key letters of the options
inline constexpr int kSlotFormCheckMark = 52;  // check marks

// Outbound mail list and the title scan
inline constexpr int kSlotClockInOutbound = 54;  // clock while the outbound mail list is shown
inline constexpr int kSlotOutboundWindow = 55;  // outbound mail: window
inline constexpr int kSlotOutboundTitle = 56;  // outbound mail: title
inline constexpr int kSlotOutboundHeadings = 57;  // outbound mail: column headings
inline constexpr int kSlotScanRow = 58;  // title-scan and list rows
inline constexpr int kSlotScanFrom = 59;  // sender
inline constexpr int kSlotScanFromUser = 60;  // sender written by the user
inline constexpr int kSlotScanTo = 61;  // addressee
inline constexpr int kSlotScanToPersonal = 62;  // addressee, personal message
inline constexpr int kSlotScanSubject = 63;  // subject
inline constexpr int kSlotOutboundStatus = 64;  // outbound mail: reply status
inline constexpr int kSlotScanBar = 65;  // title-scan and list cursor bar
inline constexpr int kSlotScanExcluded = 66;  // message excluded by the search

// Area pick lists
inline constexpr int kSlotPickWindow = 67;  // window
inline constexpr int kSlotPickTitle = 68;  // window title
inline constexpr int kSlotPickCaption = 69;  // captions
inline constexpr int kSlotPickNumber = 70;  // area number
inline constexpr int kSlotPickType = 71;  // area type
inline constexpr int kSlotPickAreaTitle = 72;  // area title
inline constexpr int kSlotPickAreaTag = 73;  // area tag
inline constexpr int kSlotPickBar = 74;  // cursor bar
inline constexpr int kSlotPickMarks = 75;  // tag and change marks
inline constexpr int kSlotPickOwnSettings = 76;  // mark of an area with its own settings

// Reading area list and personal mail
inline constexpr int kSlotReadingWindow = 77;  // window
inline constexpr int kSlotReadingWindowTitle = 78;  // window title
inline constexpr int kSlotReadingCaption = 79;  // captions
inline constexpr int kSlotReadingDim = 80;  // area without unread mail
inline constexpr int kSlotReadingNumber = 81;  // area number
inline constexpr int kSlotReadingAreaTitle = 82;  // area title
inline constexpr int kSlotReadingMessages = 83;  // message count
inline constexpr int kSlotReadingPersonal = 84;  // personal count
inline constexpr int kSlotReadingUnread = 85;  // unread count
inline constexpr int kSlotReadingBar = 86;  // cursor bar

// Reader screen: message header and text
inline constexpr int kSlotClockInReader = 87;  // clock while the reader is shown
inline constexpr int kSlotHeaderRule = 88;  // header rules and background
inline constexpr int kSlotHeaderTitle = 89;  // header titles and thread links
inline constexpr int kSlotHeaderCaption = 90;  // header captions
inline constexpr int kSlotHeaderPosition = 91;  // position counter
inline constexpr int kSlotHeaderSender = 92;  // sender
inline constexpr int kSlotHeaderAddressee = 93;  // addressee
inline constexpr int kSlotHeaderSubject = 94;  // subject
inline constexpr int kSlotHeaderDate = 95;  // date
inline constexpr int kSlotHeaderPrivate = 96;  // private marker
inline constexpr int kSlotStatusSet = 97;  // status word set
inline constexpr int kSlotStatusClear = 98;  // status word clear
inline constexpr int kSlotMarkSet = 99;  // mark set
inline constexpr int kSlotMarkClear = 100;  // mark clear
inline constexpr int kSlotSearchHit = 101;  // search hit in the text
inline constexpr int kSlotMessageText = 102;  // message text
inline constexpr int kSlotQuote = 103;  // quoted lines
inline constexpr int kSlotTagline = 104;  // tagline
inline constexpr int kSlotTearLine = 105;  // tear line
inline constexpr int kSlotOriginLine = 106;  // origin line
inline constexpr int kSlotKludgeLine = 107;  // hidden (kludge) lines

// Tagline selection
inline constexpr int kSlotTaglineWindow = 108;  // window
inline constexpr int kSlotTaglineTitle = 109;  // window title
inline constexpr int kSlotTaglineLabel = 110;  // file label and key names
inline constexpr int kSlotTaglineText = 111;  // file name and key descriptions
inline constexpr int kSlotTaglineEntry = 112;  // taglines
inline constexpr int kSlotTaglineExternal = 113;  // [EXTERNAL] lines
inline constexpr int kSlotTaglineComment = 114;  // [COMMENT] lines
inline constexpr int kSlotTaglineAltList = 115;  // [ALTLIST] lines
inline constexpr int kSlotTaglineBar = 116;  // highlight bar

}  // namespace quillon
