#pragma once
// The QWK packet family. Opening an unpacked QWK packet (CONTROL.DAT,
// MESSAGES.DAT, DOOR.ID, the conference index files NNN.NDX, bulletins)
// writes the host information file (the area file in Blue Wave layout, one
// record per conference of CONTROL.DAT) into the Data files directory,
// builds the conference index files when they are missing (or always, when
// so configured), and writes the index file (".MIX") into the Work path:
// one record per conference that has an index file. Headers and texts are
// not converted: they are read from MESSAGES.DAT whenever a message is
// shown, MESSAGES.DAT being the text file of the message base.
//
// Everything in a packet comes from a stranger: every count, block number
// and offset is checked against the real size of its file (a message past
// the end of MESSAGES.DAT cannot be loaded, a text is cut where the file
// ends), and names from inside the packet are used only as plain names in
// the Work path that are none of the reader's own files.
//
// Today's doors add to the 25-character header fields: lines at the top of
// a text ("To: ", "From: ", "Subject: ") and the sections of HEADERS.DAT
// (one per message, named by the hexadecimal offset of its header block in
// MESSAGES.DAT) carry the long forms, and a section saying "Utf8: true"
// marks its message's text and fields as UTF-8. The long forms replace the
// header's fields, HEADERS.DAT's over the text's; UTF-8 fields are taken
// into code page 437.
//
// Invariant: conference_index_ holds the block numbers of the messages of
// conference loaded_conference_ (-1: none loaded), in message order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/packet.h"
#include "packets/qwk/qwk_records.h"

namespace quillon::packets {

// Told of the building of the conference index files: the box the user
// sees meanwhile.
class QwkIndexProgress {
public:
    virtual ~QwkIndexProgress() = default;
    virtual void begin() = 0;
    // A new conference starts.
    virtual void conference(unsigned number) = 0;
    virtual void end() = 0;
};

// What the import takes from the program around it.
struct QwkSettings {
    std::string data_dir;               // the Data files directory
    bool always_build_indexes = false;  // "Create QWK indexes" Always
    bool always_mixed_case = false;     // "Mixed case in QWK msgs" Always
    std::string alias;                  // the alias of the preferences
    QwkIndexProgress* progress = nullptr;
};

class QwkPacket : public msgbase::MailPacket {
public:
    explicit QwkPacket(QwkSettings settings);
    ~QwkPacket() override;

    int open(const std::string& base_path) override;
    void close() override;
    bool loadMessage(int n) override;
    // HEADERS.DAT says "Utf8: true" for the message loaded last.
    bool loadedMessageIsUtf8() override { return current_utf8_; }
    uint32_t messageNumber(int n) override;
    std::string messageFrom(int n) override;
    std::string messageTo(int n) override;
    std::string messageSubject(int n) override;
    std::string extractText(const std::string& directory) override;
    std::string newFilesListPath() override;  // newFilesPath()
    std::string statusAddressee(uint64_t k, int area, int n) override;
    // The reply store, and the reply file it is written to and read back
    // from (qwk_reply_export.h).
    void openReplies() override;
    void closeReplies() override;
    // Area additions and drops travel as private messages "ADD" and "DROP"
    // to the control name, in the conference concerned (qwk_offline.cpp).
    void loadOfflineConfig(msgbase::AreaChanges& changes) override;
    void saveOfflineConfig(msgbase::AreaChanges& changes) override;
    // The old reply file found when the store was opened was refused; it is
    // left as it is.
    bool replyFileRefused() const { return reply_file_refused_; }

    // What DOOR.ID said: the name ADD and DROP requests go to, and how many
    // CONTROLTYPE lines of ADD or DROP it has.
    const std::string& controlName() const { return control_name_; }
    int controlTypes() const { return control_types_; }
    // The index files were built by this opening (none came with the
    // packet, "Create QWK indexes" is Always, or the ones that came do not
    // fit MESSAGES.DAT).
    bool indexesBuilt() const { return indexes_built_; }
    // The host information file this opening wrote.
    const std::string& hostInformationPath() const { return host_path_; }
    // The message loadMessage loaded last is in UTF-8.
    bool currentIsUtf8() const { return current_utf8_; }
    // The packet's new-files list ("NEWFILES.DAT" in the Work path), ""
    // when it has none.
    std::string newFilesPath() const;

private:
    int openInformationOnly(const std::string& base_path);
    void readDoorId();
    int readControlFile(const std::string& identifier);
    void listBulletins(const std::vector<std::string>& named);
    void buildIndexFiles();
    // agree: every record of every index file names a header block of
    // its conference.
    int writeIndexFile(const std::string& base_path, bool& agree);
    uint16_t countPersonal(const std::string& ndx_path, unsigned conference, uint32_t records, bool& agree);
    // The to, from and subject of the message whose header block is
    // `block`, long forms applied; utf8 says whether the message is UTF-8.
    struct Fields {
        std::string to, from, subject;
        bool utf8 = false;
    };
    Fields messageFields(int64_t block, const QwkHeader& h);
    // The addressee of that message: the header's, or its long form when
    // the header's field is full.
    std::string addressee(int64_t block, const QwkHeader& h);
    bool isPersonal(int64_t block, const QwkHeader& h);
    // HEADERS.DAT: where each section starts, by header offset.
    void indexHeadersFile();
    struct HeadersSection {
        uint32_t header_offset;
        uint32_t position;  // of its first line in HEADERS.DAT
        bool utf8;
    };
    const HeadersSection* headersSection(int64_t block) const;
    // Block `block` (from 1) of MESSAGES.DAT through the header buffer;
    // false when it is not wholly in the file.
    bool readBlock(int64_t block, char (&out)[QWK_BLOCK_SIZE]);
    bool readHeaderBlock(int64_t block, QwkHeader& out);
    // The header of message n of the current area.
    bool messageHeader(int n, QwkHeader& out);
    bool loadConferenceIndex();

    QwkSettings settings_;
    bool info_only_ = false;
    std::string work_dir_;
    std::string host_path_;
    std::string control_name_;
    int control_types_ = 0;
    bool indexes_built_ = false;
    // The index files found, by conference number (ascending).
    std::vector<std::pair<unsigned, std::string>> ndx_files_;
    std::vector<uint32_t> conference_index_;
    long loaded_conference_ = -1;
    std::vector<char> header_buffer_;
    int64_t header_buffer_first_ = 0;
    size_t header_buffer_count_ = 0;
    bool reply_file_refused_ = false;
    platform::DosFile headers_file_;  // HEADERS.DAT while the packet is open
    std::vector<HeadersSection> headers_sections_;  // by header_offset
    bool current_utf8_ = false;
};

// The screen box of the index building (language strings 27 and 28).
QwkIndexProgress& screenQwkIndexProgress();
// Settings from the configuration, the preferences of the packet being
// opened and the screen.
QwkSettings qwkSettingsOfProgram();
// The family's object as the program makes it.
std::unique_ptr<msgbase::MailPacket> makeQwkPacket();

}  // namespace quillon::packets
