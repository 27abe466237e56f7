#pragma once
// The OMEN packet family. Opening an unpacked OMEN packet (omen_records.h)
// writes the host information file (the board id + ".INF", an area file in
// Blue Wave layout with one record per board of the board list) into the
// Data files directory and splits the message file into three work files
// in the Work path: "MSGS.IDX" (one 194-byte MessageHeader per message, in
// message-file order), "MSGS.DAT" (the texts, every line ended by a
// carriage return; the text file of the message base) and "MSGS.MIX" (the
// index file: one record per run of messages of one board).
//
// Everything in a packet comes from a stranger: lines are read in bounded
// pieces, every text is cut to its field, the number of boards is limited
// to what the area file can count, and the only names used are the board's
// own file names, built from a board id of two letters or digits.
//
// The reply side (omen_replies.cpp): the reply store "OMEN??.UPL" while the
// packet is open, the reply header file "HEADER??.BBS" with one text file
// per reply when it is closed; the board selection "SELECT??.CNF" is the
// family's offline configuration.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "msgbase/packet.h"
#include "msgbase/reply_records.h"
#include "packets/omen/omen_records.h"

namespace quillon::packets {

// Told of the splitting of the message file: the box the user sees
// meanwhile.
class OmenImportProgress {
public:
    virtual ~OmenImportProgress() = default;
    virtual void begin() = 0;
    // count messages are done.
    virtual void message(uint32_t count) = 0;
    virtual void end() = 0;
};

// What the family takes from the program around it.
struct OmenSettings {
    std::string data_dir;   // the Data files directory
    std::string board_id;   // two characters (omen_records.h)
    std::string user_name;  // "Your name" of the configuration
    std::string alias;      // the alias of the preferences
    OmenImportProgress* progress = nullptr;
};

class OmenPacket : public msgbase::MailPacket {
public:
    explicit OmenPacket(OmenSettings settings);
    ~OmenPacket() override;

    int open(const std::string& base_path) override;
    void close() override;
    bool loadMessage(int n) override;
    uint32_t messageNumber(int n) override;
    std::string messageFrom(int n) override;
    std::string messageTo(int n) override;
    std::string messageSubject(int n) override;
    std::string extractText(const std::string& directory) override;
    // The packet's new-files list "NFILE??.BBS" in the Work path, "" when
    // it has none.
    std::string newFilesListPath() override;
    std::string statusAddressee(uint64_t k, int area, int n) override;
    void openReplies() override;
    void closeReplies() override;
    // The board selection file: the boards it lists are the ones the door
    // is to send.
    void loadOfflineConfig(msgbase::AreaChanges& changes) override;
    void saveOfflineConfig(msgbase::AreaChanges& changes) override;

    const std::string& boardId() const { return settings_.board_id; }
    // The host information file this opening wrote (or read).
    const std::string& hostInformationPath() const { return host_path_; }
    // Messages in MSGS.IDX (those of boards the board list does not name
    // included).
    uint32_t importedMessages() const { return header_count_; }

protected:
    uint32_t availableMessages(uint32_t first, uint32_t counted) override;
    void emptyHeaderWindow() override {
        header_first_ = 0;
        header_loaded_ = 0;
    }
    int indexRecordLimit() const override;

private:
    int openInformationOnly(const std::string& base_path);
    void readInfoFile();
    int writeHostInformation(platform::DosFile& board_list, int64_t board_list_size);
    int importMessages(platform::DosFile& message_file);
    void listBulletin();
    // Header n of the current area from MSGS.IDX; false when there is none.
    bool readHeader(int n, msgbase::MessageHeader& out);
    // Header i (from 0) of MSGS.IDX, through the header window.
    bool readHeaderAt(uint32_t i, msgbase::MessageHeader& out);
    const msgbase::MessageHeader* listRecord(int n, msgbase::MessageHeader& h);
    std::string replyDir() const;
    // The board selection file in the Reply work path ("" without one).
    std::string selectionPath() const;

    OmenSettings settings_;
    bool info_only_ = false;
    std::string work_dir_;
    std::string host_path_;
    platform::DosFile header_file_;     // MSGS.IDX
    uint32_t header_count_ = 0;
    uint32_t index_records_ = 0;        // records of MSGS.MIX
    std::vector<msgbase::MessageHeader> header_window_;
    uint32_t header_first_ = 0;
    uint32_t header_loaded_ = 0;
    // Area number text -> the first area (from 1) that carries it, while
    // the messages are imported.
    std::unordered_map<std::string, int> area_numbers_;
};

// The reply store record of a reply header record (its text file name
// left empty; from = user_name unless the record gives its own).
msgbase::ReplyRecord omenReplyToStore(const OmenReplyRecord& record, const std::string& user_name);
// The reply header record of a reply store record.
OmenReplyRecord omenReplyFromStore(const msgbase::ReplyRecord& record);

// The screen box of the splitting (language strings 23 and 25).
OmenImportProgress& screenOmenImportProgress();
// Settings from the configuration, the preferences of the packet being
// opened, the board id of the packet life and the screen.
OmenSettings omenSettingsOfProgram();
// The family's object as the program makes it.
std::unique_ptr<msgbase::MailPacket> makeOmenPacket();

}  // namespace quillon::packets
