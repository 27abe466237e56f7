#pragma once
// The Hippo packet family (Hippo version 2). The packet carries one text
// file of commands, the command file (identifier + ".HD"): blocks that
// begin with "Command: " + a name, go on with "Key: value" lines and end
// with "Lines: N" and N lines of text. Opening converts it into the
// reader's common files in the Work path: the message headers
// (identifier + ".IDX", one MessageHeader record each), the texts (".DAT",
// every line ended with a carriage return), the index file (".MIX", one
// record per run of messages of one area) and the area file.
//
// Areas are named by title. The area list comes from the packet's "Info"
// block, or from the host information file an earlier packet of the board
// left in the Data files directory (identifier + ".INF"), or, without
// either, from the area names met in the messages (provisional areas in
// the Work path). In every Hippo area file the area number, the area tag
// and the position of an area are the same number. Bulletins become
// "N.BUL" and the new-files list "NEWFILES.DAT" in the Work path.
//
// With "Keep packets unpacked" on, the ".IDX", ".MIX" and ".DAT" files and
// the status file are made under numbered names in the Unpacked packets
// directory and listed in the unpacked-packet index (unpacked_index.h);
// a kept-unpacked packet is later opened from them without its archive.
// Provisional areas are kept there too (logical name identifier +
// ".INF"), since the Work path they would live in is emptied at close.
//
// The reply side is the reply store, written out at close as the Hippo
// reply file identifier + ".HR" with the area changes as Join and Resign
// commands (hippo_reply_export.h).
//
// Everything in the command file comes from a stranger: lines are cut at
// 254 characters, counts are read only as far as the file goes, a text of
// any length is copied through a fixed buffer, and the only names made
// from the packet's contents are "N.BUL" with N below 256.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/packet.h"

namespace quillon::packets {

class ArchiverUi;

// What the user sees of an import; the program shows boxes, the tests
// record the calls.
class HippoImportUi {
public:
    virtual ~HippoImportUi() = default;
    // The conversion box appears; an "Info" block is being read.
    virtual void begin() = 0;
    virtual void areaInformation() = 0;
    // Every 16th stored message; every 16th area of an "Info" block.
    virtual void messages(unsigned long count) = 0;
    virtual void areas(unsigned long count) = 0;
    // The box goes; the screen is as before begin().
    virtual void end() = 0;
    // A message names an area the kept area list lacks: the box with its
    // "Area" line, until a key.
    virtual void areaNotFound(const std::string& area_line) = 0;
    // Every stored-packet number is in use: the box, until a key.
    virtual void tooManyOpenPackets() = 0;
};

struct HippoSettings {
    std::string data_dir;       // the Data files directory
    std::string unpacked_dir;   // the Unpacked packets directory
    std::string your_name;      // "Your name" of the configuration
    std::string alias;          // the alias of the preferences
    bool keep_unpacked = false; // "Keep packets unpacked"
    // The packet is a kept-unpacked packet: opened from its stored files
    // of this stored-packet number.
    bool reopen_kept = false;
    uint16_t stored_number = 0;
    HippoImportUi* ui = nullptr;       // nullptr: nothing shown
    ArchiverUi* fatal_ui = nullptr;    // tells that all 1000 stored names are used
};

// open's result when every stored-packet number is in use.
constexpr int HIPPO_TOO_MANY_PACKETS = 6;

class HippoPacket : public msgbase::MailPacket {
public:
    explicit HippoPacket(HippoSettings settings);
    ~HippoPacket() override;

    int open(const std::string& base_path) override;
    void close() override;
    bool loadMessage(int n) override;
    uint32_t messageNumber(int n) override;
    std::string messageFrom(int n) override;
    std::string messageTo(int n) override;
    std::string messageSubject(int n) override;
    std::string extractText(const std::string& directory) override;
    std::string statusAddressee(uint64_t k, int area, int n) override;
    void openReplies() override;
    void closeReplies() override;
    // The area change list to and from "AREAS.DAT" (taken away while the
    // offline configuration works on the list, put back after).
    void loadOfflineConfig(msgbase::AreaChanges& changes) override;
    void saveOfflineConfig(msgbase::AreaChanges& changes) override;

    // The area list came from area information (an "Info" block, now or
    // in an earlier packet), not from the messages.
    bool areasKnown() const { return areas_known_; }
    // The packet's files are kept in the Unpacked packets directory under
    // this stored-packet number (info.hippo_value holds it too).
    bool keptUnpacked() const { return kept_; }
    uint16_t storedNumber() const { return static_cast<uint16_t>(info.hippo_value); }
    // The area file in use (the host information file or the provisional
    // one).
    const std::string& areaFilePath() const { return area_path_; }
    // The packet's new-files list ("NEWFILES.DAT" in the Work path), ""
    // when it has none.
    std::string newFilesPath() const;
    std::string newFilesListPath() override { return newFilesPath(); }
    // "AREAS.DAT" in the Work path: the area change list between openings
    // of the offline configuration.
    std::string areaChangesPath() const;

protected:
    uint32_t availableMessages(uint32_t first, uint32_t counted) override;
    void emptyHeaderWindow() override;
    std::string statusFilePath() const override;

private:
    class Import;
    friend class Import;
    int openInformationOnly(const std::string& base_path);
    // open's work after the packet's facts are set.
    int openFiles(const std::string& identifier);
    int openStoredFiles(const std::string& identifier);
    int openAreaFile(const std::string& identifier);
    int createWorkFiles(const std::string& identifier);
    int chooseStoredNumber(const std::string& identifier);
    bool storeLogicalFile(const std::string& identifier, const std::string& extension, platform::DosFile& file,
                          std::string* stored_path);
    // Header n (from 1) of the current area, through the header window.
    const msgbase::MessageHeader* header(int n);
    // Record n - 1 of the header list in header-list mode, else header(n).
    const msgbase::MessageHeader* headerOrListed(int n);

    HippoSettings settings_;
    bool info_only_ = false;
    bool areas_known_ = false;
    bool kept_ = false;
    std::string work_dir_;
    std::string area_path_;
    std::string status_path_;
    platform::DosFile header_file_;
    int64_t header_file_size_ = 0;
    std::vector<msgbase::MessageHeader> header_window_;
    int header_first_ = 1;
    int header_last_ = 0;
    std::vector<msgbase::MessageHeader> scan_block_;
    uint64_t scan_first_ = 0;
};

// The boxes of the import on the screen (language strings 23 to 26).
HippoImportUi& screenHippoImportUi();
// Settings from the configuration, the preferences and the packet being
// opened.
HippoSettings hippoSettingsOfProgram();
// The family's object as the program makes it.
std::unique_ptr<msgbase::MailPacket> makeHippoPacket();

}  // namespace quillon::packets
