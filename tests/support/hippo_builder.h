#pragma once
// Small Hippo packets for the tests: the command file (identifier + ".HD")
// with "Message", "Info", "Bulletin" and "NewFiles" blocks, every key the
// reader reads, written into a directory as a Hippo door's packet leaves
// it unpacked, or zipped as the packet itself. Blocks can be made wrong on
// purpose: a "Lines:" count that is not the true one, keys left out,
// blocks cut short, raw lines anywhere.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillon::testing {

struct HippoMessage {
    std::optional<std::string> area = "General";  // nothing: no "Area" line
    std::optional<std::string> to = "All";        // nothing: no "To" line
    std::string from = "Sam Sysop";
    std::string subject = "Hello";
    std::string date = "202612250930";  // year, month, day, hour, minute
    uint32_t number = 1;
    uint32_t next = 0;                  // written when not 0
    uint32_t reply = 0;                 // written when not 0
    std::string status;                 // written when not empty
    std::vector<std::string> lines = {"Hello there."};
    // The "Lines:" count as written; -1: the true count; -2: no "Lines:"
    // line at all (the block is cut short).
    long lines_count = -1;
    // Further key lines, written before "Lines:" as given.
    std::vector<std::string> extra_keys;
};

struct HippoInfoArea {
    std::string title;
    std::string status;   // written when not empty
    std::string access = "MEMBER, WRITE";  // written when not empty
};

struct HippoInfo {
    std::string system = "Hippo Test BBS";
    std::string sysop = "Sam Sysop";
    std::string user_name = "John Doe";
    std::string address = "2:221/1.0, 2:221/0";  // written when not empty
    std::vector<HippoInfoArea> areas;
    std::vector<std::string> text;  // the lines after "Lines:"
};

class HippoBuilder {
public:
    explicit HippoBuilder(std::string identifier = "HIPPO") : identifier_(std::move(identifier)) {}
    const std::string& identifier() const { return identifier_; }

    HippoBuilder& message(const HippoMessage& m);
    // count messages in area, numbered from first_number, to "All" unless
    // every to_user-th goes to `user`.
    HippoBuilder& messages(const std::string& area, int count, uint32_t first_number = 1, int to_user = 0,
                           const std::string& user = "");
    HippoBuilder& info(const HippoInfo& info);
    // A bulletin; number: the "Number" line (nothing: none).
    HippoBuilder& bulletin(const std::vector<std::string>& lines, std::optional<uint32_t> number = std::nullopt);
    HippoBuilder& newFiles(const std::vector<std::string>& lines);
    // A line as it is (outside any block, or to cut one short).
    HippoBuilder& raw(const std::string& line);
    // Line ends ("\r\n" unless set).
    HippoBuilder& lineEnd(const std::string& end) {
        line_end_ = end;
        return *this;
    }

    std::string commandFile() const;
    // identifier + ".HD" in dir.
    std::filesystem::path write(const std::filesystem::path& dir) const;
    // The packet as a ZIP archive (the command file stored, written byte by
    // byte) at dir / (identifier + "." + extension).
    std::filesystem::path zip(const std::filesystem::path& dir, const std::string& extension = "HP1") const;

private:
    void add(const std::string& line) { lines_.push_back(line); }
    std::string identifier_;
    std::string line_end_ = "\r\n";
    std::vector<std::string> lines_;
};

// A line of exactly n characters (n >= 0) that starts with text.
std::string hippoLineOf(size_t n, const std::string& text = "");

}  // namespace quillon::testing
