#pragma once
// The Blue Wave packet family: the area file (".INF"), the index file
// (".MIX"), the header file (".FTI", 186-byte records) and the text file
// (".DAT") of an unpacked packet, plus the bulletins beside them.
//
// Invariant: the header window holds header records first..last of the
// current area (message numbers, 1-based); it is emptied on every area
// change.

#include <string>
#include <vector>

#include "msgbase/bluewave_offline.h"
#include "msgbase/packet.h"

namespace quillon::msgbase {

class BlueWavePacket : public MailPacket {
public:
    BlueWavePacket();
    ~BlueWavePacket() override;

    int open(const std::string& base_path) override;
    void close() override;
    bool saveAreaFile(const std::string& path) override;
    bool loadMessage(int n) override;
    uint32_t messageNumber(int n) override;
    std::string messageFrom(int n) override;
    std::string messageTo(int n) override;
    std::string messageSubject(int n) override;
    std::string extractText(const std::string& directory) override;
    std::string statusAddressee(uint64_t k, int area, int n) override;
    // The reply store (reply_store.cpp): closing writes the old reply index
    // ".UPI" for doors of area-file version below 3 that do not read the
    // store.
    void openReplies() override;
    void closeReplies() override;
    std::string newFilesListPath() override;
    // The offline configuration files ".OLC" and ".PDQ" (bluewave_offline.h).
    void loadOfflineConfig(AreaChanges& changes) override;
    void saveOfflineConfig(AreaChanges& changes) override;
    // The door settings kept in memory for the open packet.
    OfflineDoorSettings offline_door;

    int headerWindowFirst() const { return header_first_; }
    int headerWindowLast() const { return header_last_; }
    // Reads of the header file since the packet was opened.
    uint64_t headerFileReads() const { return header_reads_; }
    // Header records the header file holds.
    uint32_t headerFileRecords() const;

protected:
    uint32_t availableMessages(uint32_t first, uint32_t counted) override;
    uint32_t headerStartDivisor() const override { return HEADER_RECORD_SIZE; }
    void emptyHeaderWindow() override;

private:
    // Makes header record n of the current area the window's (reading up
    // to `records` records from `start`); nullptr when the file has none.
    const HeaderRecord* headerRecord(int n, bool single);
    void buildBulletinList();
    void writeReplyIndex();
    bool info_only_ = false;
    platform::DosFile header_file_;
    int64_t header_file_size_ = 0;
    std::vector<HeaderRecord> header_window_;
    int header_first_ = 1;
    int header_last_ = 0;
    uint64_t header_reads_ = 0;
    // Header records scan_first_ .. scan_first_ + size - 1 (from 0) for
    // statusAddressee, read forwards in large blocks; freed when the status
    // file is made.
    std::vector<HeaderRecord> scan_block_;
    uint64_t scan_first_ = 0;
};

// The date text of a bulletin: "dd Mon yy  hh:mm" from a file time
// (seconds since 1970), in local time.
std::string bulletinDateText(int64_t seconds);

}  // namespace quillon::msgbase
