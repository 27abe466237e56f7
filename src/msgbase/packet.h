#pragma once
// The open mail packet.
//
// Exactly one packet is open at a time: one object of a family class
// (Blue Wave, QWK, OMEN, Hippo) behind the forty operations of MailPacket,
// declared below in their fixed slot order. Every family presents its areas
// in the Blue Wave area-file and index-file layouts (bluewave_records.h);
// headers and texts come from each family's own files through its own
// loadMessage / messageNumber / messageFrom / messageTo / messageSubject /
// extractText, which fill the one program-wide current MessageHeader.
//
// Nothing of a packet is held whole. Each file is reached through a small
// window refilled on demand (32 area records, 128 index records, 256 status
// words, 4096 bytes of text; the Blue Wave family adds 64 header records),
// and those windows are the only caches of file contents. The one thing
// kept per area is a table from area number to index record (12 bytes an
// area, at most 65,535 areas), so that a pass over the areas costs no
// index scan per area; memory does not grow with the messages. A text or
// area reference an operation returns stays valid only until the next
// operation.
//
// Every length, count and offset read from a packet file is checked against
// the real file before it is used: a packet from a stranger gives fewer
// records or an empty message, never a read outside a file or an
// allocation larger than the file.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/area_changes.h"
#include "msgbase/bluewave_records.h"
#include "msgbase/reply_records.h"
#include "msgbase/status_file.h"
#include "platform/dos_files.h"

namespace quillon::msgbase {

// Packet family codes.
constexpr uint8_t FAMILY_BLUEWAVE = 1;
constexpr uint8_t FAMILY_HIPPO = 2;
constexpr uint8_t FAMILY_OMEN = 3;
constexpr uint8_t FAMILY_QWK = 4;

// Results of open / openPacket.
constexpr int OPEN_OK = 0;
constexpr int OPEN_FILE_ERROR = 1;      // a packet file is missing or unreadable
constexpr int OPEN_NO_MEMORY = 2;       // the family object cannot be made
constexpr int OPEN_STATUS_CREATE = 4;   // the status file cannot be created
constexpr int OPEN_STATUS_WRITE = 5;    // the status file cannot be written
constexpr int OPEN_NOT_BUILT = 7;       // the family is recognised but not built yet

// The reader's own area attribute set (areaAttributes).
constexpr uint16_t AA_ALIAS = 0x0001;
constexpr uint16_t AA_ANY_NAME = 0x0002;
constexpr uint16_t AA_NETWORKED = 0x0004;
constexpr uint16_t AA_NETMAIL = 0x0008;
constexpr uint16_t AA_NO_PRIVATE = 0x0010;
constexpr uint16_t AA_NO_PUBLIC = 0x0020;
constexpr uint16_t AA_NO_POSTING = 0x0040;
constexpr uint16_t AA_NO_TAGLINES = 0x0080;
constexpr uint16_t AA_INTERNET = 0x0100;

// Sizes of the windows.
constexpr int AREA_WINDOW_RECORDS = 32;
constexpr int INDEX_WINDOW_RECORDS = 128;
constexpr int HEADER_WINDOW_RECORDS = 64;
constexpr size_t TEXT_BUFFER_SIZE = 4096;
constexpr int BULLETIN_LIMIT = 255;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

#pragma pack(push, 1)
// The current message's header as every family's loadMessage fills it
// (194 bytes; the reader screen keeps arrays of these as its header list).
struct MessageHeader {
    uint32_t number;
    char from[36];
    char to[36];
    char subject[72];
    char date[20];
    uint16_t family_word;   // used by the OMEN and Hippo families only
    uint32_t reply_to;
    uint32_t reply_at;
    uint32_t text_offset;
    uint32_t text_length;
    uint16_t is_private;    // 0 or 1
    uint16_t orig_zone;
    uint16_t orig_net;
    uint16_t orig_node;
};
#pragma pack(pop)

static_assert(sizeof(MessageHeader) == 194);
static_assert(offsetof(MessageHeader, number) == 0);
static_assert(offsetof(MessageHeader, from) == 4);
static_assert(offsetof(MessageHeader, to) == 40);
static_assert(offsetof(MessageHeader, subject) == 76);
static_assert(offsetof(MessageHeader, date) == 148);
static_assert(offsetof(MessageHeader, family_word) == 168);
static_assert(offsetof(MessageHeader, reply_to) == 170);
static_assert(offsetof(MessageHeader, reply_at) == 174);
static_assert(offsetof(MessageHeader, text_offset) == 178);
static_assert(offsetof(MessageHeader, text_length) == 182);
static_assert(offsetof(MessageHeader, is_private) == 186);
static_assert(offsetof(MessageHeader, orig_zone) == 188);
static_assert(offsetof(MessageHeader, orig_net) == 190);
static_assert(offsetof(MessageHeader, orig_node) == 192);

// An area reference is the 80-byte area record as areaRecord returns it.
using AreaRef = AreaRecord;

// Display lines of the current message or reply: where each starts in its
// file and how many bytes it covers. Filled by formatText and
// formatReplyText.
// (Byte counts are 16-bit: a line's count includes the line feeds and soft
// breaks inside it, which a stranger's text can make longer than 255.)
// reflowed: the line was laid out to the text width, so it fits from the
// left margin on; a line kept as written may run to the screen's last
// column but one and is drawn from column 1.
// utf8: the text was read as UTF-8 (it says so and is valid UTF-8); its
// display lines are code page 437 already, one glyph per character, and
// no translation table applies to them. Byte counts stay bytes of the file.
struct LineTable {
    static constexpr int kCapacity = 8192;
    std::array<uint32_t, kCapacity> start{};
    std::array<uint16_t, kCapacity> length{};
    std::bitset<kCapacity> reflowed;
    uint16_t count = 0;
    bool utf8 = false;
};

// Whether a character set name (the "CHRS:" or "CHARSET:" kludge's value,
// cut at its first space) names UTF-8: "UTF-8" or "UTF8", any case.
bool charsetIsUtf8(std::string_view charset);

// Facts picked up while formatting the current message; cleared by every
// formatText. Values longer than their limit are cut by the formatter.
struct TextFacts {
    std::string charset;        // up to 20 characters
    std::string msgid;          // up to 79
    std::string intl;           // up to 79
    uint8_t origin_point = 0;
    std::string origin_line;    // up to 255
    void clear() { *this = TextFacts{}; }
};

// One bulletin the packet offers: the file name (in the packet's
// directory) and its date text ("dd Mon yy  hh:mm").
struct Bulletin {
    std::string name;
    std::string date;
};

// The seven netmail attributes the board accepts.
struct NetmailPermissions {
    bool crash = false;
    bool direct = false;
    bool immediate = false;
    bool hold = false;
    bool kill_sent = false;
    bool file_attach = false;
    bool file_request = false;
};

// What the open packet says about its user and board, filled by open.
struct PacketInfo {
    std::string user_name;      // up to 35 characters
    std::string alias;          // up to 35
    std::string sysop_name;     // up to 35
    std::string bbs_name;       // up to 40
    // Where the status file is kept when it is not beside the packet's
    // files (set by the Hippo importer; up to 12 characters).
    std::string status_storage_name;
    uint8_t text_width = 79;
    uint8_t mixed_case = 1;     // 0 only for QWK packets that say so
    uint8_t name_limit = 35;
    uint8_t subject_limit = 71;
    uint8_t max_file_requests = 0;
    uint8_t can_forward = 0;
    uint8_t offline_area_changes = 0;  // the family supports area changes
    uint8_t file_requests_allowed = 0;
    uint8_t offline_config_allowed = 0;
    uint8_t colour_new_files = 0;
    NetmailPermissions netmail;
    uint32_t hippo_value = 0;   // used by the Hippo family only
    uint16_t area_count = 0;
    uint16_t reply_count = 0;
};

// Columns a display line may use. A left margin of 0 counts as 1; a right
// margin of 0 or one beyond the screen means none. Never below 1.
uint8_t computeTextWidth(int screen_columns, int left_margin, int right_margin);

// "Re: Hello" -> "Hello". Only an upper-case R counts; only the first
// prefix goes. The families do it when "Strip RE: from subjects" is on.
void stripLeadingRe(char* subject, size_t width);

class MailPacket;

// Turns message texts into display lines. The reader's text renderer is
// plugged into the open packet's owner (open_packet.h); the message base
// keeps the tables it fills. Without one, formatText and formatReplyText
// give no lines.
class TextFormatter {
public:
    virtual ~TextFormatter() = default;
    virtual bool formatText(MailPacket& packet) = 0;
    virtual std::string textLine(MailPacket& packet, int i) = 0;
    virtual bool formatReplyText(MailPacket& packet) = 0;
    virtual std::string replyTextLine(MailPacket& packet, int i) = 0;
    // Line i of the last formatted message as its text holds it: the same
    // cleaning as textLine, but a UTF-8 text's line stays UTF-8 (for the
    // quote of a reply and for saving to a file).
    virtual std::string writtenTextLine(MailPacket& packet, int i) = 0;
};

// The open packet. Area numbers are 1-based positions in the area file;
// message numbers are 1-based positions within the current area.
//
// A family overrides the slots its format needs and calls the base
// MailPacket::open at the end of its own open (after its files are open)
// and MailPacket::close from its own close.
class MailPacket {
public:
    explicit MailPacket(uint8_t family);
    virtual ~MailPacket();
    MailPacket(const MailPacket&) = delete;
    MailPacket& operator=(const MailPacket&) = delete;

    // --- the operation table, slots 0 to 39 ---
    virtual int open(const std::string& base_path);                     // 0
    virtual void close();                                                // 1
    virtual bool saveAreaFile(const std::string& path);                 // 2
    virtual void loadAreaWindow(int area);                              // 3
    virtual bool areaIsScanned(int area);                               // 4
    virtual const AreaRef& areaRecord(int area);                        // 5
    virtual std::string areaTitle(int area);                            // 6
    virtual std::string areaTag(int area);                              // 7
    virtual int indexOfArea(std::string_view area_number);              // 8
    virtual int findAreaByTitle(std::string_view title);                // 9
    virtual int findAreaByTag(std::string_view tag);                    // 10
    virtual int messageCount(const AreaRef& area);                      // 11
    virtual int personalCount(const AreaRef& area);                     // 12
    virtual int unreadCount(const AreaRef& area);                       // 13
    virtual bool selectArea(const AreaRef& area);                       // 14
    virtual bool loadMessage(int n);                                    // 15
    virtual uint32_t messageNumber(int n);                              // 16
    virtual std::string messageFrom(int n);                             // 17
    virtual std::string messageTo(int n);                               // 18
    virtual std::string messageSubject(int n);                          // 19
    virtual bool formatText();                                          // 20
    virtual std::string textLine(int i);                                // 21
    virtual uint16_t readStatus(int n);                                 // 22
    virtual bool writeStatus(int n, uint16_t word);                     // 23
    virtual bool flushStatus();                                         // 24
    virtual void openReplies();                                         // 25
    virtual void closeReplies();                                        // 26
    virtual bool loadReply(int n);                                      // 27
    virtual std::string extractText(const std::string& directory);      // 28
    virtual bool formatReplyText();                                     // 29
    virtual std::string replyTextLine(int i);                           // 30
    virtual void replyStored();                                         // 31
    virtual void closeReplyText();                                      // 32
    virtual uint16_t areaAttributes(int area);                          // 33
    virtual bool appendReply();                                         // 34
    virtual bool rewriteReply(int n);                                   // 35
    virtual bool setReplyInactive(int n, bool on);                      // 36
    virtual bool deleteReply(int n);                                    // 37
    // The offline configuration: the family's own request files into the
    // open area change list, and the list (with the rest of the family's
    // settings) out into them; area_changes.h says how.
    virtual void loadOfflineConfig(AreaChanges& changes);               // 38
    virtual void saveOfflineConfig(AreaChanges& changes);               // 39

    // The board's list of newly arrived files that came with the packet
    // (a file of the Work path), "" when the family has none or this
    // packet brought none. Blue Wave finds the first "NEWFILES.*"; a family
    // with another name answers it.
    virtual std::string newFilesListPath();

    // --- UTF-8 messages ---
    // Whether the family's own records say that the message last loaded by
    // loadMessage is written in UTF-8 (a QWK HEADERS.DAT section with
    // "Utf8: true"). formatText asks it for every message; a "CHRS:" or
    // "CHARSET:" kludge in the text itself is found by the formatter and
    // needs no answer here. A family whose format records nothing of the
    // kind keeps the default, no.
    virtual bool loadedMessageIsUtf8() { return false; }
    // The formatter read a message of the current area as UTF-8: the area
    // counts as one whose messages are UTF-8 from now on, while the packet
    // is open (a new message written there is answered in UTF-8).
    void noteUtf8Message();
    // Whether a message of this area (1-based area number) was read as
    // UTF-8 since the packet was opened.
    bool areaHoldsUtf8(int area);
    // Line i of the last formatText as its text holds it (UTF-8 for a
    // UTF-8 text), see TextFormatter::writtenTextLine.
    std::string writtenTextLine(int i);

    // --- what the packet says and where it stands ---
    uint8_t family() const { return family_; }
    const std::string& basePath() const { return base_path_; }
    PacketInfo info;
    const AreaFileHeader& areaFileHeader() const { return area_header_; }
    AreaFileHeader& areaFileHeader() { return area_header_; }
    uint16_t headerLength() const { return header_length_; }
    uint16_t areaRecordLength() const { return area_record_length_; }
    // Index-file record number of the current area, -1 for none.
    int currentArea() const { return current_area_; }
    // Packet-wide index of the current area's first message.
    uint32_t firstMessageIndex() const { return first_message_; }
    const std::vector<Bulletin>& bulletins() const { return bulletins_; }

    // --- the current message's text (formatText and textLine work on it) ---
    uint32_t textOffset() const { return text_offset_; }
    uint32_t textLength() const { return text_length_; }
    // Sets the current text, cut to what the text file really holds.
    void setCurrentText(uint32_t offset, uint32_t length);
    // Bytes of the text file from offset on, as far as the 4096-byte
    // buffer holds them; the buffer is refilled from offset when offset is
    // outside the run it holds. Empty at the end of the file.
    std::string_view textAt(uint32_t offset);
    // Reads straight from the text file, bypassing the buffer.
    size_t readTextFile(uint32_t offset, void* out, size_t count);
    int64_t textFileSize() const { return text_file_size_; }
    // The current text copied as it stands into directory + "TMP_ANSI.";
    // the file's path, or "" when it cannot be written. The families whose
    // text file holds the texts as they are use it for extractText.
    std::string copyCurrentText(const std::string& directory);
    // Display lines and facts of the last formatText / formatReplyText.
    LineTable lines;
    TextFacts facts;

    // --- reply state (the reply store keeps it, reply_store.h) ---
    bool reply_text_open = false;
    bool reply_store_open = false;
    UplHeader reply_store_header{};
    platform::DosFile reply_text_file;
    platform::DosFile reply_store_file;
    // The store's file while it is open.
    std::string reply_store_path;
    // What opening the store found damaged and mended, for the user ("" when
    // nothing).
    std::string reply_store_damage;
    // The record last read or written, beside the ReplyView.
    ReplyRecord reply_record{};
    // Offline configuration is to be sent: set when area changes are to be
    // sent (or a family has requests of its own); the closing then builds a
    // reply packet even without replies.
    bool offline_config_changed = false;

    // --- direct window access, for the families and the status file ---
    // The index record r (1-based) when it exists, else nullptr.
    const IndexRecord* indexRecord(int r);
    const StatusFile& statusFile() const { return status_; }
    // The addressee of message n of area `area`, which is the packet's
    // k-th message (k from 1, in packet order), as the creation of the
    // status file asks for it: the calls come with rising k. The base
    // selects the area and loads the message; a family may read its
    // headers forwards in large blocks instead.
    virtual std::string statusAddressee(uint64_t k, int area, int n);
    // Reads of the index file since the packet was opened (the cost of
    // area lookups, for the tests).
    uint64_t indexFileReads() const { return index_reads_; }

protected:
    // What every family's openReplies shares: opens the store at path, or
    // creates it with a new header, and counts its replies. False (and the
    // store closed, no replies) when it can be neither opened nor created.
    bool openReplyStore(const std::string& path);
    // Closes the store file and marks it closed; the count stays.
    void closeReplyStore();
    // Closes the store file and opens it again (the count follows the file).
    void reopenReplyStore();
    // Reads whole record n (1-based, within the count) into reply_record.
    bool readReplyRecord(int n);
    // Writes reply_record at offset; true when all of it was written.
    bool writeReplyRecord(int64_t offset);
    // The area record of a reply's area tag (copied), nullptr when the
    // packet has no such area.
    const AreaRecord* replyArea(const ReplyView& view);

    // Reads the 1230-byte area file header and sets header length, area
    // record length (raised to their minimums) and the number of areas.
    // False when the header cannot be read.
    bool readAreaFileHeader();
    // Allocates the area window (min(areas, 32) records); false when it
    // cannot be allocated.
    bool allocateAreaWindow();
    void freeAreaWindow();
    bool allocateTextBuffer();
    void freeTextBuffer();
    // How many messages of an area can really be read when its first
    // message index is first; the base trusts the index file.
    virtual uint32_t availableMessages(uint32_t first, uint32_t counted);
    // Divisor of the index record's header start (Blue Wave: 186).
    virtual uint32_t headerStartDivisor() const { return 1; }
    // Marks the family's header window empty (on every area change).
    virtual void emptyHeaderWindow() {}
    // How many index records the area lookup takes in: one per area, unless
    // a family writes its own index file with more (several runs of one
    // area).
    virtual int indexRecordLimit() const { return info.area_count; }
    // The file the status words live in (base path + "XTI" unless a family
    // keeps it elsewhere).
    virtual std::string statusFilePath() const;

    std::string base_path_;
    platform::DosFile area_file_;
    platform::DosFile index_file_;
    platform::DosFile text_file_;
    int64_t area_file_size_ = 0;
    int64_t index_file_size_ = 0;
    int64_t text_file_size_ = 0;
    AreaFileHeader area_header_{};
    uint16_t header_length_ = AREA_FILE_HEADER_SIZE;
    uint16_t area_record_length_ = AREA_RECORD_SIZE;
    std::vector<Bulletin> bulletins_;
    int current_area_ = -1;
    uint32_t first_message_ = 0;
    uint32_t text_offset_ = 0;
    uint32_t text_length_ = 0;
    StatusFile status_;
    AreaRecord reply_area_{};

private:
    uint8_t family_;
    // Area window: records first..last of the area file (first 80 bytes).
    std::vector<AreaRecord> area_window_;
    int area_capacity_ = 0;
    int area_first_ = 1;
    int area_last_ = 0;
    // Index window: records first..last of the index file.
    std::vector<IndexRecord> index_window_;
    int index_first_ = 1;
    int index_last_ = 0;
    bool loadIndexWindow(int r);
    // Area number -> the first index record carrying it, made in one pass
    // over the index file when the packet is opened, so that a lookup
    // costs no file read: every pass over the areas (counts, unread
    // counts, the status file) stays linear in the packet. Sorted by
    // number, then record; records beyond indexRecordLimit() are never
    // looked at.
    struct IndexKey {
        std::array<char, 6> number;  // NUL-padded
        int record;
    };
    std::vector<IndexKey> index_keys_;
    bool buildIndexKeys();
    uint64_t index_reads_ = 0;
    // Index-file record numbers of the areas noteUtf8Message was told of.
    std::vector<bool> utf8_areas_;
    // Text buffer: bytes [text_buf_first_, text_buf_first_ + size) of the
    // text file.
    std::vector<char> text_buffer_;
    uint32_t text_buf_first_ = 0;
    size_t text_buf_count_ = 0;
};

}  // namespace quillon::msgbase
