#pragma once
// The numbers of the language strings, as the language file numbers them
// (from 0, in the order of the file; data/language.eng gives the role of
// each). Screens name the text they show with these: ui::lang(kLangQuitTitle).
// They live in the program's namespace so that every subsystem writes them
// the same way.

namespace quillon {

// Main menu and quit question. 1-4 and 6-7 are labelled items: "~" marks the
// hot key.
inline constexpr int kLangMainMenuTitle = 0;  // main menu: window title
inline constexpr int kLangMainMenuOpenPacket = 1;  // main menu entry 1: the packet list
inline constexpr int kLangMainMenuReplyOnly = 2;  // main menu entry 2: reply-only mode for a known packet
inline constexpr int kLangMainMenuSetup = 3;  // main menu entry 3: the setup screens
inline constexpr int kLangMainMenuQuit = 4;  // main menu entry 4: quit
inline constexpr int kLangQuitTitle = 5;  // quit question: title
inline constexpr int kLangQuitYes = 6;  // quit question: yes
inline constexpr int kLangQuitNo = 7;  // quit question: no

// Month abbreviations for dates: twelve words of three letters, January
// first, separated by single blanks.
inline constexpr int kLangMonthNames = 8;  // month names

// Packet list.
inline constexpr int kLangPacketListTitle = 9;  // packet list: window title
// packet list: column header from column 5 (name 5, extension 14, date 20,
// size ends 45, messages end 53, personal end 59, read 61, type 67, reply 73)
inline constexpr int kLangPacketListHeader = 10;

// Packet menu (labelled items, at most 29 columns).
inline constexpr int kLangPacketMenuTitle = 11;  // packet menu: window title
inline constexpr int kLangPacketMenuRead = 12;  // packet menu item 1: reading area list
inline constexpr int kLangPacketMenuOutbound = 13;  // packet menu item 2: outbound mail
inline constexpr int kLangPacketMenuEnterMessage = 14;  // packet menu item 3: new message in a chosen area
inline constexpr int kLangPacketMenuBulletins = 15;  // packet menu item 4: bulletins
inline constexpr int kLangPacketMenuFiles = 16;  // packet menu item 5: new files and file requests
inline constexpr int kLangPacketMenuOffline = 17;  // packet menu item 6: offline configuration
inline constexpr int kLangPacketMenuClose = 18;  // packet menu item 7: close the packet

// Archiver boxes.
inline constexpr int kLangUnpacking = 19;  // box text while an archive is unpacked
inline constexpr int kLangPacking = 20;  // box text while a packet is packed

// Area lists.
inline constexpr int kLangAreaListTitle = 21;  // area lists and area pick lists: window title
inline constexpr int kLangCrosspostCaption = 22;  // crosspost selection: caption shown as " %s "

// Conversion boxes of OMEN, Hippo and QWK packets.
inline constexpr int kLangConversionTitle = 23;  // conversion box title (OMEN and Hippo)
inline constexpr int kLangHippoAreaInfoTitle = 24;  // Hippo area information box title
inline constexpr int kLangConversionProgress = 25;  // conversion progress, filled with the message count
inline constexpr int kLangHippoAreaProgress = 26;  // Hippo area progress, filled with the area count
inline constexpr int kLangQwkConversionTitle = 27;  // QWK conversion box title
inline constexpr int kLangQwkProgress = 28;  // QWK progress, filled with the conference number

// Packet list: delete dialog, in-use guard, restart prompt, empty list.
inline constexpr int kLangDeleteTitle = 29;  // delete dialog: title
inline constexpr int kLangDeletePacket = 30;  // delete dialog: the packet box, followed by the file name
// delete dialog: the reply packet box, followed by its name
inline constexpr int kLangDeleteReplyPacket = 31;
inline constexpr int kLangInUseSecondLine = 32;  // in-use box: second line
inline constexpr int kLangInUseWorkPath = 33;  // in-use box: the Work path is busy
inline constexpr int kLangInUseReplyWorkPath = 34;  // in-use box: the Reply work path is busy
inline constexpr int kLangRestartFirstLine = 35;  // restart prompt: first line
inline constexpr int kLangRestartSecondLine = 36;  // restart prompt: second line
inline constexpr int kLangRestartYesNo = 37;  // restart prompt: the yes and the no letter
inline constexpr int kLangNoPacketsFound = 38;  // packet list: no packets found

// Packet information window (labels at most 11 columns, values from column
// 18).
inline constexpr int kLangInfoTitle = 39;  // packet information: window title
inline constexpr int kLangInfoFamily = 40;  // label: packet family
inline constexpr int kLangInfoTime = 41;  // label: packet time
inline constexpr int kLangInfoSize = 42;  // label: size
inline constexpr int kLangInfoMessages = 43;  // label: messages
inline constexpr int kLangInfoPersonal = 44;  // label: personal messages
inline constexpr int kLangInfoReplies = 45;  // label: replies
inline constexpr int kLangInfoUserName = 46;  // label: user name
// replies value until the old reply packet is settled (at most 18)
inline constexpr int kLangRepliesUnsettled = 47;

// Close dialog (labelled items; Alt with the letter also works).
inline constexpr int kLangCloseFirstLine = 48;  // close dialog: first line, followed by the packet file name
inline constexpr int kLangCloseBookmarks = 49;  // close dialog: save bookmarks
inline constexpr int kLangCloseDescription = 50;  // close dialog: packet description
inline constexpr int kLangCloseRename = 51;  // close dialog: rename the packet
inline constexpr int kLangCloseDelete = 52;  // close dialog: delete the packet
// description editor: title, filled with the packet file name
inline constexpr int kLangDescriptionTitle = 53;
inline constexpr int kLangRenameTitle = 54;  // rename editor: title
inline constexpr int kLangRenameLine = 55;  // rename editor: text before the packet file name

// Old reply packet dialog (59-61 labelled items).
inline constexpr int kLangOldReplyTitle = 56;  // old reply packet: title
inline constexpr int kLangOldReplyNamed = 57;  // old reply packet: name, day, month, year, hour, minute
inline constexpr int kLangOldReplyQuestion = 58;  // old reply packet: question
inline constexpr int kLangOldReplyLoad = 59;  // old reply packet: load its replies
inline constexpr int kLangOldReplyDelete = 60;  // old reply packet: delete it
inline constexpr int kLangOldReplyNotNow = 61;  // old reply packet: not now

// Reading area list.
// reading area list: column caption from column 5 (counts end at columns 62,
// 68 and 76)
inline constexpr int kLangReadingCaption = 62;
inline constexpr int kLangReadingKeyHelp = 63;  // reading area list: key help
inline constexpr int kLangPersonalCaption = 64;  // reader caption of the personal-mail list
inline constexpr int kLangReplyMarkCaption = 65;  // reader caption of the reply-mark list

// Reader screen.
inline constexpr int kLangAreaCaption = 66;  // reader: area caption on the header rule
inline constexpr int kLangScanCaption = 67;  // title scan: caption
inline constexpr int kLangScanArea = 68;  // column heading: area (outbound list columns 3-11)
inline constexpr int kLangScanNumber = 69;  // column heading: message number
inline constexpr int kLangScanFrom = 70;  // column heading: sender (outbound list columns 13-24)
inline constexpr int kLangScanTo = 71;  // column heading: addressee (outbound list columns 26-37)
inline constexpr int kLangScanSubject = 72;  // column heading: subject
inline constexpr int kLangMessageCaption = 73;  // header caption row 2: position
inline constexpr int kLangFromCaption = 74;  // header caption row 3: sender
inline constexpr int kLangToCaption = 75;  // header caption row 4: addressee
inline constexpr int kLangSubjectCaption = 76;  // header caption row 5: subject
inline constexpr int kLangDateCaption = 77;  // header caption: date
inline constexpr int kLangWait = 78;  // wait box while the headers are read
inline constexpr int kLangRepliesTo = 79;  // thread link to the message this one answers, before its position
inline constexpr int kLangRepliedBy = 80;  // thread link to a message answering this one, before its position
inline constexpr int kLangLineCount = 81;  // line count caption, before the count in [ ]

// Opening an empty area.
inline constexpr int kLangEmptyAreaQuestion = 82;  // empty area question
inline constexpr int kLangEmptyAreaTitle = 83;  // empty area box title
inline constexpr int kLangEmptyAreaYesNo = 84;  // empty area question: the yes and the no letter

// Personal-mail scan and reply-mark list.
inline constexpr int kLangPersonalTitle = 85;  // personal scan: progress box title
inline constexpr int kLangPersonalProgress = 86;  // personal scan: progress, filled with the percentage
inline constexpr int kLangPersonalFound = 87;  // personal scan: count, filled with the count
inline constexpr int kLangPersonalNone = 88;  // personal scan: nothing found
inline constexpr int kLangPersonalResult = 89;  // personal scan result: title
inline constexpr int kLangPersonalCount = 90;  // personal scan result: count, filled with the number found
inline constexpr int kLangPersonalUnread = 91;  // personal scan result: unread, filled with the number unread
inline constexpr int kLangChoiceReadAll = 92;  // personal scan result: read all
inline constexpr int kLangChoiceReadUnread = 93;  // personal scan result: read the unread ones
inline constexpr int kLangChoiceNothing = 94;  // personal scan result: nothing
inline constexpr int kLangReplyMarkTitle = 95;  // reply-mark list: progress box title
inline constexpr int kLangReplyMarkProgress = 96;  // reply-mark list: progress, filled with the percentage
inline constexpr int kLangReplyMarkFound = 97;  // reply-mark list: count, filled with the count
inline constexpr int kLangReplyMarkNone = 98;  // reply-mark list: nothing found (at most 30)

// Area pick lists: captions on row 4.
inline constexpr int kLangPickCaptionLeft = 99;  // caption from column 5 (number ends 9, type 11, title 17)
inline constexpr int kLangPickCaptionTag = 100;  // caption of the area tag column (at most 15)

// Message entry.
// netmail area list: heading from column 5 (type 11, title 18, tag 60)
inline constexpr int kLangNetmailAreaHeading = 101;
inline constexpr int kLangNoNetmailArea = 102;  // no netmail area
inline constexpr int kLangForwardNotAllowed = 103;  // forwarding not allowed
inline constexpr int kLangNoReplies = 104;  // outbound mail: no replies

// Taglines: adopting one from a message.
inline constexpr int kLangAdoptTitle = 105;  // adopt dialog: title
inline constexpr int kLangAdoptTaglineLabel = 106;  // adopt dialog: tagline field label (at most 6)
inline constexpr int kLangAdoptFileLabel = 107;  // adopt dialog: target file label (at most 6)
inline constexpr int kLangAdoptAltC = 108;  // adopt dialog: text after "Alt-C"
inline constexpr int kLangCutBeforeStart = 109;  // cut mode: before the start is marked
inline constexpr int kLangCutBeforeEnd = 110;  // cut mode: before the end is marked
inline constexpr int kLangTaglineInFile = 111;  // the tagline is in the file already
inline constexpr int kLangAdoptedTaglineTitle = 112;  // adopted tagline box: title
inline constexpr int kLangNoTaglineInMessage = 113;  // no tagline in the message

// Saving a message to a file.
inline constexpr int kLangSaveTitle = 114;  // save dialog: title
inline constexpr int kLangSavePrompt = 115;  // save dialog: prompt
inline constexpr int kLangSaveTextOnly = 116;  // save dialog: text-only switch (labelled item)
inline constexpr int kLangFileExistsTitle = 117;  // file exists menu: title
inline constexpr int kLangFileExistsAppend = 118;  // file exists menu: append
inline constexpr int kLangFileExistsOverwrite = 119;  // file exists menu: overwrite
inline constexpr int kLangFileExistsOtherName = 120;  // file exists menu: another name
inline constexpr int kLangJumpPrompt = 121;  // message number box: prompt

// Reply composer: form titles ("%s" is the area title).
inline constexpr int kLangFormNewMessage = 122;  // form title: new message
inline constexpr int kLangFormReply = 123;  // form title: reply
inline constexpr int kLangFormReEdit = 124;  // form title: re-edit
inline constexpr int kLangFormForward = 125;  // form title: forward

// Reply composer: form labels, box titles and options (labelled items).
inline constexpr int kLangLabelPrivate = 126;  // label: private flag
inline constexpr int kLangLabelFrom = 127;  // label: sender
inline constexpr int kLangLabelTo = 128;  // label: addressee
inline constexpr int kLangLabelSubjectFiles = 129;  // label: subject while a file is attached or requested
inline constexpr int kLangLabelSubject = 130;  // label: subject
inline constexpr int kLangLabelNetmailAddress = 131;  // label: netmail destination address
inline constexpr int kLangPrivateYesNo = 132;  // private flag: the yes and the no letter
inline constexpr int kLangImportLabel = 133;  // import line: label before the file name
inline constexpr int kLangImportNoFile = 134;  // import line: no file chosen
inline constexpr int kLangOptionsTitle = 135;  // options box: title
inline constexpr int kLangNetmailAttributesTitle = 136;  // netmail attribute box: title
inline constexpr int kLangAttributeCrash = 137;  // netmail attribute: crash (Ctrl + hot key)
inline constexpr int kLangAttributeDirect = 138;  // netmail attribute: direct
inline constexpr int kLangAttributeImmediate = 139;  // netmail attribute: immediate
inline constexpr int kLangAttributeFileAttach = 140;  // netmail attribute: file attach
inline constexpr int kLangAttributeFileRequest = 141;  // netmail attribute: file request
inline constexpr int kLangAttributeHold = 142;  // netmail attribute: hold
inline constexpr int kLangAttributeKillSent = 143;  // netmail attribute: kill/sent
inline constexpr int kLangFormBottomLine = 144;  // centred on the bottom frame line
inline constexpr int kLangOptionImport = 145;  // option: import a file (Alt + hot key)
inline constexpr int kLangOptionSignature = 146;  // option: signature
inline constexpr int kLangOptionNoTagline = 147;  // option: no tagline
inline constexpr int kLangOptionRot13 = 148;  // option: ROT13
inline constexpr int kLangOptionStripBlanks = 149;  // option: remove leading blanks
inline constexpr int kLangOptionCrosspost = 150;  // option: crosspost
inline constexpr int kLangOptionCarbonList = 151;  // option: carbon copy list
inline constexpr int kLangOptionCarbonCopies = 152;  // option: carbon copies
inline constexpr int kLangOptionPgp = 153;  // option: PGP
// posting not allowed in a crosspost area, filled with the area tag
inline constexpr int kLangCrosspostAreaNoPosting = 154;
inline constexpr int kLangPostingNotAllowed = 155;  // posting not allowed
inline constexpr int kLangMessageNotSaved = 156;  // message not saved
inline constexpr int kLangNoAreasToShow = 157;  // reading area list: no areas to show
inline constexpr int kLangTaglinesNotAllowed = 158;  // taglines not allowed
inline constexpr int kLangCarbonInEchomail = 159;  // carbon copies refused in an echomail area

// Reply composer: menu after editing (160-163 chosen by hot key).
inline constexpr int kLangAfterEditSave = 160;  // after editing: save
inline constexpr int kLangAfterEditAgain = 161;  // after editing: edit again
inline constexpr int kLangAfterEditDiscard = 162;  // after editing: discard
inline constexpr int kLangAfterEditSaveLast = 163;  // after editing: save, last choice
inline constexpr int kLangAfterEditPrompt = 164;  // after editing: prompt

// Reply composer: import dialog and messages.
inline constexpr int kLangImportTitle = 165;  // import dialog: title
inline constexpr int kLangImportPrompt = 166;  // import dialog: prompt
inline constexpr int kLangImportHint = 167;  // import dialog: hint
inline constexpr int kLangImportNotFound = 168;  // import file not found
inline constexpr int kLangCrosspostInCarbonSeries = 169;  // crosspost refused during a carbon series
inline constexpr int kLangCrosspostInCrosspostSeries = 170;  // crosspost refused during a crosspost series
inline constexpr int kLangCarbonInCarbonSeries = 171;  // carbon copies refused during a carbon series
inline constexpr int kLangCarbonInCrosspostSeries = 172;  // carbon copies refused during a crosspost series
inline constexpr int kLangEditQuestion = 173;  // question before the editor runs
inline constexpr int kLangEditYesNo = 174;  // edit question: the yes and the no letter

// File requests.
inline constexpr int kLangRequestBottomLine = 175;  // request form: text on the bottom border
inline constexpr int kLangRequestEntryLabel = 176;  // request form: label, filled with the entry number
inline constexpr int kLangRequestsNotAllowed = 177;  // file requests not allowed
inline constexpr int kLangNoNewFilesList = 178;  // no new-files list
inline constexpr int kLangNewFilesTitle = 179;  // new-files list: title

// PGP.
inline constexpr int kLangPgpBanner = 180;  // banner while PGP runs
inline constexpr int kLangPgpAppendKeyTitle = 181;  // append public key: title
inline constexpr int kLangPgpCancelled = 182;  // PGP action cancelled
inline constexpr int kLangPgpEncryptTitle = 183;  // encrypt: title
inline constexpr int kLangPgpMenuTitle = 184;  // PGP options menu: title
inline constexpr int kLangPgpAppendKey = 185;  // PGP option: append the public key
inline constexpr int kLangPgpClearSign = 186;  // PGP option: clear-sign
inline constexpr int kLangPgpEncryptSign = 187;  // PGP option: encrypt and sign
inline constexpr int kLangPgpDecrypt = 188;  // PGP option: decrypt

// Outbound mail list.
inline constexpr int kLangPurgeTitle = 189;  // purge question: title
inline constexpr int kLangPurgeYes = 190;  // purge question: yes
inline constexpr int kLangPurgeNo = 191;  // purge question: no
inline constexpr int kLangReplyTextMissing = 192;  // reply text missing
inline constexpr int kLangViewerPosition = 193;  // viewer label: position
inline constexpr int kLangViewerFrom = 194;  // viewer label: sender
inline constexpr int kLangViewerTo = 195;  // viewer label: addressee
inline constexpr int kLangViewerFiles = 196;  // viewer label: files (attach or request)
inline constexpr int kLangViewerSubject = 197;  // viewer label: subject
inline constexpr int kLangViewerDate = 198;  // viewer label: date (column 50)

// Reader screen: boxes.
inline constexpr int kLangFormatFailed = 199;  // the message text cannot be shown
inline constexpr int kLangWaitBox = 200;  // wait box
inline constexpr int kLangBusyBox = 201;  // busy box
inline constexpr int kLangDoneBox = 202;  // done box
inline constexpr int kLangSearchEnded = 203;  // the search filter has been removed

// Reply-only menu (labelled items, at most 29 columns).
inline constexpr int kLangReplyOnlyMenuTitle = 204;  // reply-only menu: title
inline constexpr int kLangReplyOnlyOutbound = 205;  // reply-only item 1: outbound mail
inline constexpr int kLangReplyOnlyEnterMessage = 206;  // reply-only item 2: new message in a chosen area
inline constexpr int kLangReplyOnlyOffline = 207;  // reply-only item 3: offline configuration
inline constexpr int kLangReplyOnlyRequests = 208;  // reply-only item 4: file requests
inline constexpr int kLangReplyOnlyLeave = 209;  // reply-only item 5: leave

// Command interpreter and start-up.
inline constexpr int kLangCommandTopLine = 210;  // top line of the command interpreter

// Bulletins.
inline constexpr int kLangAnsiPagePrompt = 211;  // ANSI viewer: page prompt
inline constexpr int kLangAnsiEnd = 212;  // ANSI viewer: end of the file
inline constexpr int kLangNoBulletins = 213;  // no bulletins
inline constexpr int kLangCommandLinePacketNotFound = 214;  // command-line packet not found

// Offline configuration and OMEN filters.
inline constexpr int kLangOfflineNotAllowed = 215;  // offline configuration not allowed
inline constexpr int kLangPasswordOld = 216;  // password: old one
inline constexpr int kLangPasswordNew = 217;  // password: new one
inline constexpr int kLangPasswordRepeated = 218;  // password: repeated
inline constexpr int kLangPasswordWrongOld = 219;  // password: wrong old one
inline constexpr int kLangPasswordsDiffer = 220;  // password: the two differ
inline constexpr int kLangDoorHotKeys = 221;  // door setting: menu hot keys (labelled item)
inline constexpr int kLangDoorExpertMenus = 222;  // door setting: expert menus
inline constexpr int kLangDoorGraphics = 223;  // door setting: door graphics
inline constexpr int kLangDoorOwnMessages = 224;  // door setting: own messages in packets
inline constexpr int kLangDoorPassword = 225;  // door setting: password
inline constexpr int kLangDoorPasswordType = 226;  // door setting: password type
inline constexpr int kLangOfflineAreas = 227;  // offline menu item 1: area selection (labelled item)
inline constexpr int kLangOfflineKeywords = 228;  // offline menu item 2: keywords
inline constexpr int kLangOfflineFilters = 229;  // offline menu item 3: filters
inline constexpr int kLangOfflineMacros = 230;  // offline menu item 4: macros
inline constexpr int kLangOfflineDoorSettings = 231;  // offline menu item 5: door settings
inline constexpr int kLangOfflineItem6 = 232;  // offline menu item 6
inline constexpr int kLangSkipListTitle = 233;  // filter list title: skip list
inline constexpr int kLangWordSkipListTitle = 234;  // filter list title: word-skip list
inline constexpr int kLangTrashListTitle = 235;  // filter list title: trash list
inline constexpr int kLangFilterSkipList = 236;  // filter menu item 1: skip list (labelled item)
inline constexpr int kLangFilterWordSkipList = 237;  // filter menu item 2: word-skip list
inline constexpr int kLangFilterTrashList = 238;  // filter menu item 3: trash list
inline constexpr int kLangFilterAreas = 239;  // filter menu item 4: area selection
// close dialog: move the packet to the old packets (labelled item)
inline constexpr int kLangCloseMove = 240;
inline constexpr int kLangUseEarlierConfiguration = 241;  // question: use the earlier offline configuration
inline constexpr int kLangSendChangedConfiguration = 242;  // question: send the changed configuration
inline constexpr int kLangConfigurationYesNo = 243;  // the yes and the no letter of those questions

// Taglines.
inline constexpr int kLangTypeTaglineTitle = 244;  // typing dialog: title
inline constexpr int kLangTypeTaglineAdd = 245;  // typing dialog: add to the file (labelled item)
inline constexpr int kLangTaglineListFile = 246;  // selection list: before the file name (at most 5)
inline constexpr int kLangTaglineKeyRandom = 247;  // key help: key name (at most 7)
inline constexpr int kLangTaglineHelpRandom = 248;  // key help: random tagline (at most 13)
inline constexpr int kLangTaglineKeyMoveRandom = 249;  // key help: key name
inline constexpr int kLangTaglineHelpMoveRandom = 250;  // key help: move to a random one (at most 13)
inline constexpr int kLangTaglineKeySearch = 251;  // key help: key name
inline constexpr int kLangTaglineHelpSearch = 252;  // key help: search (at most 14)
inline constexpr int kLangTaglineKeySearchAgain = 253;  // key help: key name
inline constexpr int kLangTaglineHelpSearchAgain = 254;  // key help: search again (at most 14)
inline constexpr int kLangTaglineKeyOtherFile = 255;  // key help: key name
inline constexpr int kLangTaglineHelpOtherFile = 256;  // key help: another file (at most 18)
inline constexpr int kLangTaglineKeyType = 257;  // key help: key name
inline constexpr int kLangTaglineHelpType = 258;  // key help: type a tagline (at most 18)
inline constexpr int kLangOtherTaglineFileTitle = 259;  // another tagline file: title
inline constexpr int kLangTaglineFileNotFound = 260;  // tagline file not found
inline constexpr int kLangTaglineManagerLeftNone = 261;  // the tagline manager left no tagline

// Message search.
inline constexpr int kLangSearchActive = 262;  // a search is active already
inline constexpr int kLangSearchTitle = 263;  // search dialog: title
// search dialog: heading (search texts from column 22, options from 55)
inline constexpr int kLangSearchHeading = 264;
// search dialog: search from the current message (labelled item)
inline constexpr int kLangSearchFromHere = 265;
inline constexpr int kLangSearchExplanation1 = 266;  // explanation 1 (from column 12)
inline constexpr int kLangSearchExplanation2 = 267;  // explanation 2
inline constexpr int kLangSearchExplanation3 = 268;  // explanation 3
inline constexpr int kLangSearchExplanation4 = 269;  // explanation 4
inline constexpr int kLangSearchStartKey = 270;  // explanation: start key (right side)
inline constexpr int kLangSearchClearKey = 271;  // explanation: clear key (right side)
inline constexpr int kLangSearchBottomLine = 272;  // centred on the bottom frame line
inline constexpr int kLangNothingMatched = 273;  // nothing matched
inline constexpr int kLangNoMoreUnread = 274;  // reader: no more unread messages

}  // namespace quillon
