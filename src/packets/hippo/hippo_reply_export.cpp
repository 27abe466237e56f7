/*
 * Carries replies and area changes between the reply store (fixed-size records plus one text file
 * per reply) and the line-based reply file. Opening the replies reads a reply file only into a
 * store that did not exist before; closing writes the store out as a new reply file and then
 * removes it. Records name an area by tag and the reply file by title, with HippoAreaTitles
 * translating between them. Area changes travel as a list of one byte per area in a file of their
 * own, which the offline configuration takes away and puts back. The reply file and the saved
 * change list are built under a scratch name and renamed when complete.
 */
#include "packets/hippo/hippo_reply_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "compose/macros.h"
#include "msgbase/open_packet.h"
#include "msgbase/packet_names.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "packets/hippo/hippo_lines.h"
#include "packets/hippo/hippo_packet.h"
#include "platform/fixed_text.h"

namespace quillon::packets {

namespace {

using msgbase::ReplyRecord;

constexpr size_t kReplyLineLimit = 255;

// Records count from 1: n = 1 gives the end of the store's header, n = 3 two records further on. n
// must not be 0, since the unsigned n - 1 would wrap. The product is taken in 64 bits.
int64_t recordOffset(uint32_t n) {
    return int64_t(msgbase::UPL_HEADER_SIZE) + int64_t(n - 1) * msgbase::UPL_RECORD_SIZE;
}

// A file of the Reply work path read into the reply file: never through
// a link.
std::optional<std::string> readPlainFile(const std::string& path) {
    // The error_code form keeps a missing file from throwing.
    std::error_code ec;
    if (path.empty() || std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return std::nullopt;
    return platform::readWholeFile(path);
}

// The lines of a stored text (CR LF, CR or LF end a line), each cut into
// pieces of at most 254 characters.
std::vector<std::string_view> textLines(std::string_view text) {
    std::vector<std::string_view> lines;
    auto add = [&lines](std::string_view line) {
        // The body runs once even for an empty line, so blank lines of a text are kept. A line of
        // 600 characters becomes pieces of 254, 254 and 92; one of 508 becomes exactly two, with
        // no empty piece after them.
        do {
            lines.push_back(line.substr(0, kHippoLineLimit));
            line.remove_prefix(std::min(line.size(), kHippoLineLimit));
        } while (!line.empty());
    };
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            add(text.substr(at));
            break;
        }
        add(text.substr(at, end - at));
        // CR LF is stepped over as one line end; otherwise it would add a blank line after each
        // line. A line end that closes the text adds no further line.
        at = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Byte k belongs to area k + 1: 1 joins, 2 resigns, and other values mean no change. The bytes 0,
// 1, 2 give a Join for area 2 and a Resign for area 3. Bytes beyond the area count are passed
// over.
void appendChangeBlocks(std::string& out, const std::vector<uint8_t>& changes, const HippoAreaTitles& areas) {
    const int count = areas.count();
    for (size_t k = 0; k < changes.size() && int(k) < count; ++k) {
        if (changes[k] != 1 && changes[k] != 2) continue;
        out += changes[k] == 1 ? "Command: Join\n" : "Command: Resign\n";
        out += "Area: " + areas.title(int(k) + 1) + "\n";
        out += "Lines: 0\n";
    }
}

std::unordered_map<std::string, int> titlePositions(const HippoAreaTitles& areas) {
    std::unordered_map<std::string, int> positions;
    const int count = areas.count();
    // try_emplace keeps the first entry, so a title borne by several areas stands for the lowest
    // position.
    for (int a = 1; a <= count; ++a) positions.try_emplace(areas.title(a), a);
    return positions;
}

}  // namespace

std::string hippoReplyFileName(const std::string& identifier) { return identifier + ".HR"; }
std::string hippoReplyScratchName(const std::string& identifier) { return identifier + ".HR$"; }

// An empty list means no changes; an empty path, a link or an unreadable file gives the same
// result.
std::vector<uint8_t> readHippoAreaChanges(const std::string& changes_path) {
    std::error_code ec;
    if (changes_path.empty() || std::filesystem::is_symlink(std::filesystem::symlink_status(changes_path, ec)))
        return {};
    std::optional<std::string> bytes = platform::readWholeFile(changes_path);
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

bool writeHippoAreaChanges(const std::string& changes_path, const std::vector<uint8_t>& changes) {
    if (changes_path.empty()) return false;
    // An earlier list stays in place until the new one is fully written; a failure removes only
    // the scratch file.
    const std::string scratch = changes_path + "$";
    if (!platform::writeWholeFile(scratch, std::string(changes.begin(), changes.end()))) {
        platform::deleteFile(scratch);
        return false;
    }
    if (std::rename(scratch.c_str(), changes_path.c_str()) != 0) {
        platform::deleteFile(scratch);
        return false;
    }
    return true;
}

// Writes one Post block per record, then the area changes. Any failed read or write gives up the
// whole file and returns an empty result, so the caller sees created as false and the reply texts
// are still there.
HippoReplyWritten writeHippoReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                      const std::string& identifier, const HippoAreaTitles& areas,
                                      const std::string& changes_path) {
    HippoReplyWritten result;
    const std::string scratch = platform::caselessPath(reply_dir, hippoReplyScratchName(identifier));
    const std::string target = platform::caselessPath(reply_dir, hippoReplyFileName(identifier));
    if (scratch.empty() || target.empty()) return result;
    platform::DosFile out;
    if (!out.open(scratch, platform::OpenMode::Create)) return result;

    bool ok = true;
    std::string block;
    std::vector<std::string> texts;  // removed once the file is in place
    for (uint32_t n = 1; ok && n <= count; ++n) {
        ReplyRecord r;
        ok = store.seek(recordOffset(n)) && store.read(&r, sizeof r) == sizeof r;
        if (!ok) break;
        const std::string name = fieldText(r.text_file);
        std::optional<std::string> stored;
        // The name comes out of the store record and becomes a path that is read and later
        // deleted, so it has to pass this check first.
        if (msgbase::usableReplyTextName(name, identifier)) {
            texts.push_back(platform::caselessPath(reply_dir, name));
            stored = readPlainFile(texts.back());
        }
        // A reply whose text cannot be read is counted and left out without stopping the others.
        if (!stored) {
            ++result.left_out;
            continue;
        }
        const std::vector<std::string_view> lines = textLines(*stored);
        block = "Command: Post\n";
        // A tag that matches no area gives an empty title, and the reply is still written.
        const int area = areas.by_tag(fieldText(r.area_tag));
        block += "Area: " + (area > 0 ? areas.title(area) : std::string()) + "\n";
        char line[64];
        if (r.message_flags & msgbase::UF_NETMAIL) {
            // The buffer fits the longest case: 13 characters of key, four numbers of at most 11,
            // three separators and the line feed make 61, or 62 with the closing zero.
            std::snprintf(line, sizeof line, "Destination: %i:%i/%i.%i\n", r.dest_zone, r.dest_net, r.dest_node,
                          r.dest_point);
            block += line;
        }
        if (r.message_flags & msgbase::UF_PRIVATE) block += "Status: Private\n";
        if (r.reply_to != 0) block += "Reply: " + std::to_string(r.reply_to) + "\n";
        block += "Subject: " + fieldText(r.subject) + "\n";
        block += "To: " + fieldText(r.to) + "\n";
        // This key comes last because the reader ends a block's keys at it. It counts the cut
        // pieces, so a stored line of 600 characters counts as 3.
        block += "Lines: " + std::to_string(lines.size()) + "\n";
        for (std::string_view l : lines) {
            block += l;
            block += '\n';
        }
        ok = out.write(block);
        ++result.replies;
    }
    // The mere presence of the list file counts as a change, even when no byte in it gives a
    // command.
    if (ok && platform::fileExists(changes_path)) {
        result.changes = true;
        block.clear();
        appendChangeBlocks(block, readHippoAreaChanges(changes_path), areas);
        ok = out.write(block);
    }
    out.close();
    if (!ok || std::rename(scratch.c_str(), target.c_str()) != 0) {
        platform::deleteFile(scratch);
        return HippoReplyWritten{};
    }
    result.created = true;
    // The texts go only after the rename, since until then they are the only complete copy of the
    // replies.
    for (const std::string& t : texts)
        if (!t.empty()) platform::deleteFile(t);
    return result;
}

// Appends the replies of a reply file after the first count records of the store and turns Join
// and Resign into the change list. The early returns leave the reply file where it is, with found
// telling that it exists.
HippoReplyRead readHippoReplyFile(platform::DosFile& store, uint32_t count, const std::string& reply_dir,
                                  const std::string& identifier, const HippoAreaTitles& areas,
                                  const std::string& your_name, const std::string& changes_path) {
    HippoReplyRead result;
    const std::string path = platform::findCaseless(reply_dir, hippoReplyFileName(identifier));
    if (path.empty() || !platform::fileExists(path)) return result;
    result.found = true;
    std::error_code ec;
    platform::DosFile in;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)) ||
        !in.open(path, platform::OpenMode::Read))
        return result;
    const int area_count = std::max(0, areas.count());
    platform::DosFile changes;
    if (changes_path.empty() || !changes.open(changes_path, platform::OpenMode::Create)) return result;
    // The list starts as one zero byte per area, so a command can later set its area's byte in
    // place.
    if (!changes.write(std::string(size_t(area_count), '\0'))) {
        changes.close();
        platform::deleteFile(changes_path);
        return result;
    }
    const std::unordered_map<std::string, int> positions = titlePositions(areas);

    HippoLineReader reader(in, kReplyLineLimit);
    // Holds one line handed back: a "Command: " line that cuts a block short must still start the
    // next block in the outer loop.
    std::optional<std::string> pending;
    auto next = [&]() -> std::optional<std::string> {
        if (pending) {
            std::optional<std::string> line = std::move(pending);
            // A moved-from optional still counts as filled, so without the reset the same line
            // would be delivered again.
            pending.reset();
            return line;
        }
        return reader.next();
    };
    // Reads past pending, which is empty here because skipping starts only after a "Lines" key was
    // taken. It stops at the end of the file, however large n is.
    auto skip = [&reader](uint32_t n) {
        for (uint32_t i = 0; i < n && reader.next(); ++i) {
        }
    };
    while (std::optional<std::string> line = next()) {
        const std::optional<std::string_view> command = hippoCommandName(*line);
        if (!command) continue;
        if (*command == "Post") {
            ReplyRecord r{};
            setFieldText(r.from, your_name);
            setFieldText(r.to, "All");
            std::optional<uint32_t> lines;
            while (std::optional<std::string> key_line = next()) {
                if (hippoCommandName(*key_line)) {
                    pending = std::move(key_line);  // cut short: the reply goes
                    break;
                }
                const HippoKeyLine k = splitHippoKeyLine(*key_line);
                if (!k.has_colon) continue;
                if (k.key == "Area") {
                    // Titles must match exactly; an unknown one gives the area tag "0".
                    auto found = positions.find(std::string(k.value));
                    setFieldText(r.area_tag, std::to_string(found == positions.end() ? 0 : found->second));
                } else if (k.key == "To") {
                    setFieldText(r.to, k.value);
                } else if (k.key == "Subject") {
                    setFieldText(r.subject, k.value);
                } else if (k.key == "Reply") {
                    r.reply_to = hippoNumber(k.value);
                } else if (k.key == "Destination") {
                    // The key alone makes the reply netmail, just as the writer puts it out only
                    // for netmail.
                    r.message_flags |= msgbase::UF_NETMAIL;
                    const compose::FidoAddress a = compose::parseAddress(k.value);
                    r.dest_zone = a.zone;
                    r.dest_net = a.net;
                    r.dest_node = a.node;
                    r.dest_point = a.point;
                } else if (k.key == "Status") {
                    forEachHippoWord(k.value, [&r](const std::string& w) {
                        if (w == "PRIVATE") r.message_flags |= msgbase::UF_PRIVATE;
                    });
                } else if (k.key == "Lines") {
                    lines = hippoNumber(k.value);
                    break;
                }
            }
            // Without a "Lines" key there is no text to take, so the reply is dropped and reading
            // goes on with the line handed back, if there is one.
            if (!lines) continue;
            // count rises only once a record is stored, so a failed reply's number and file name
            // are used again. With count 0 the first text is "00001.MSG".
            const uint32_t number = count + 1;
            char name[16];
            std::snprintf(name, sizeof name, "%05u.MSG", number);
            platform::DosFile text;
            const std::string text_path = platform::caselessPath(reply_dir, name);
            if (count >= msgbase::kMaxReplies || !msgbase::usableReplyTextName(name, identifier) ||
                !text.open(text_path, platform::OpenMode::Create)) {
                // The text lines must still be consumed, or one that looks like a command would be
                // taken for one.
                skip(*lines);
                continue;
            }
            std::string chunk;
            bool written = true;
            // Text goes out in pieces of about 4096 bytes, so its length does not matter to
            // memory. After a failed write the lines are still read, which leaves the reader at
            // the next block. A text cut off by the end of the file is kept as far as it goes.
            for (uint32_t i = 0; i < *lines; ++i) {
                std::optional<std::string> t = reader.next();
                if (!t) break;
                chunk += *t;
                chunk += "\r\n";
                if (chunk.size() >= 4096) {
                    written = written && text.write(chunk);
                    chunk.clear();
                }
            }
            if (!chunk.empty()) written = written && text.write(chunk);
            text.close();
            setFieldText(r.text_file, name);
            // The record follows its finished text. If either fails, the store is cut back to its
            // former end and the text deleted, so no partial record remains.
            if (!written || !store.seek(recordOffset(number)) || !store.write(&r, sizeof r)) {
                store.truncate(recordOffset(number));
                platform::deleteFile(text_path);
                continue;
            }
            ++count;
            ++result.loaded;
        } else if (*command == "Join" || *command == "Resign") {
            result.changes = true;
            const uint8_t byte = *command == "Join" ? 1 : 2;
            while (std::optional<std::string> key_line = next()) {
                if (hippoCommandName(*key_line)) {
                    pending = std::move(key_line);
                    break;
                }
                const HippoKeyLine k = splitHippoKeyLine(*key_line);
                if (k.key == "Area") {
                    auto found = positions.find(std::string(k.value));
                    // Area 5 sets the byte at offset 4. A later command for the same area
                    // overwrites an earlier one, and unknown titles set nothing.
                    if (found != positions.end() && changes.seek(found->second - 1)) changes.write(&byte, 1);
                } else if (k.key == "Lines") {
                    skip(hippoNumber(k.value));
                    break;
                }
            }
        }
    }
    in.close();
    changes.close();
    platform::deleteFile(path);
    // A list left without any command has to go, because its presence alone would count as a
    // change when the replies are closed.
    if (area_count == 0 || !result.changes) platform::deleteFile(changes_path);
    return result;
}

// --- the Hippo family's reply store ------------------------------------------------

namespace {

// The functions keep a reference to the packet, so the result must not outlive it.
HippoAreaTitles areaTitlesOf(HippoPacket& p) {
    HippoAreaTitles t;
    t.count = [&p] { return int(p.info.area_count); };
    t.title = [&p](int a) { return p.areaTitle(a); };
    // Every tag of a Hippo area file is its position; a tag of another
    // form is looked up.
    t.by_tag = [&p](const std::string& tag) {
        const uint32_t n = hippoNumber(tag);
        if (n >= 1 && n <= p.info.area_count && p.areaTag(int(n)) == tag) return int(n);
        return p.findAreaByTag(tag);
    };
    return t;
}

}  // namespace

// A store already on disk takes precedence over the reply file, which is read only when the store
// is new. Calling this with the store open does nothing.
void HippoPacket::openReplies() {
    if (reply_store_open) return;
    const msgbase::OpenPacket& owner = msgbase::theOpenPacket();
    const std::string& dir = owner.settings().reply_work_dir;
    const std::string& id = owner.identifier();
    if (dir.empty() || !msgbase::usablePacketIdentifier(id)) {
        closeReplyText();
        info.reply_count = 0;
        return;
    }
    // What a kill in the middle of writing left.
    for (const std::string& name : {msgbase::replyStoreScratchName(id), hippoReplyScratchName(id)})
        if (std::string left = platform::findCaseless(dir, name); !left.empty()) platform::deleteFile(left);
    const std::string store = platform::caselessPath(dir, msgbase::replyStoreName(id));
    // This has to be asked before openReplyStore, after which the file may exist either way.
    const bool had_store = !store.empty() && platform::pathExists(store);
    if (!openReplyStore(store) || had_store) return;
    const HippoReplyRead read = readHippoReplyFile(reply_store_file, info.reply_count, dir, id, areaTitlesOf(*this),
                                                   settings_.your_name, areaChangesPath());
    if (read.changes) offline_config_changed = true;
    // The count was passed by value and raised only inside the reader, so the store is opened
    // again once records have been added.
    if (read.loaded > 0) reopenReplyStore();
}

// Nothing happens unless the store is open. The export needs the open store, so it runs before
// closeReplyStore, and the store file is deleted last.
void HippoPacket::closeReplies() {
    if (!reply_store_open) return;
    // Cleared first, so that afterwards the flag tells only whether the file just written carries
    // area changes.
    offline_config_changed = false;
    const std::string dir = platform::dirName(reply_store_path);
    const std::string& id = msgbase::theOpenPacket().identifier();
    const uint32_t count = info.reply_count;
    const HippoReplyWritten written =
        writeHippoReplyFile(reply_store_file, count, dir, id, areaTitlesOf(*this), areaChangesPath());
    closeReplyStore();
    if (written.changes) offline_config_changed = true;
    // A reply file that cannot be written leaves the store for the next
    // try (without replies there is nothing to keep).
    if (!written.created && count > 0) return;
    platform::deleteFile(reply_store_path);
}

void HippoPacket::loadOfflineConfig(msgbase::AreaChanges& changes) {
    const std::string path = areaChangesPath();
    if (!platform::fileExists(path) || !changes.loadFrom(path)) return;
    // The file goes only after the list was loaded; a failed load leaves it for another try.
    platform::deleteFile(path);
}

// Only a list with a change is kept: an unchanged one would send an empty
// reply file.
void HippoPacket::saveOfflineConfig(msgbase::AreaChanges& changes) {
    bool any = false;
    changes.forEachChange([&any](int, uint8_t) { any = true; });
    const std::string path = areaChangesPath();
    if (!any) {
        // A list saved earlier must go too, or changes the user has since taken back would still
        // be sent.
        platform::deleteFile(path);
        return;
    }
    if (changes.saveTo(path)) offline_config_changed = true;
}

}  // namespace quillon::packets
