// libFuzzer target: an old QWK reply file (identifier + ".MSG") read back
// into the reply store, then written out again and read once more.
//
// Input: byte 0 the options (bit 0: the packet has only the conferences
// up to byte 1; bit 1: the store already holds one reply), byte 1 the
// highest conference, then the reply file.
//
// Checks: a refused file adds no record and no file and is left as it
// was; an accepted one adds exactly its replies, each with a text file
// "%06u.MSG" of its number in the Reply work path and no other file; the
// store is whole records; no file outside the Reply work path is touched;
// writing the store out and reading it back gives every reply again
// (inactive ones still inactive) with the same fields, and the same text
// (but for trailing blanks) when the file held no carriage return or line
// feed bytes of its own.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_harness.h"
#include "msgbase/reply_records.h"
#include "packets/qwk/qwk_reply_export.h"
#include "platform/dos_files.h"
#include "platform/fixed_text.h"

namespace quillon::fuzzkit::qwk_reply {

using msgbase::ReplyRecord;

constexpr char kId[] = "FUZZQWK";

inline std::string readAll(const std::string& path) {
    auto bytes = platform::readWholeFile(path);
    return bytes ? *bytes : std::string();
}

inline std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    return names;
}

inline std::vector<ReplyRecord> records(const std::string& store) {
    const std::string bytes = readAll(store);
    FUZZ_CHECK(bytes.size() >= msgbase::UPL_HEADER_SIZE);
    FUZZ_CHECK((bytes.size() - msgbase::UPL_HEADER_SIZE) % msgbase::UPL_RECORD_SIZE == 0);
    std::vector<ReplyRecord> out((bytes.size() - msgbase::UPL_HEADER_SIZE) / msgbase::UPL_RECORD_SIZE);
    if (!out.empty())
        std::memcpy(out.data(), bytes.data() + msgbase::UPL_HEADER_SIZE, out.size() * sizeof(ReplyRecord));
    return out;
}

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A store of `prior` replies in dir; its text file is "PRIOR.MSG".
inline std::string makeStore(const std::string& dir, bool prior) {
    std::string bytes(msgbase::UPL_HEADER_SIZE, '\0');
    if (prior) {
        ReplyRecord r{};
        setFieldText(r.from, "Prior");
        setFieldText(r.text_file, "PRIOR.MSG");
        setFieldText(r.area_tag, "1");
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        writeFile(dir + "/PRIOR.MSG", "prior");
    }
    const std::string path = dir + "/" + kId + ".UPL";
    writeFile(path, bytes);
    return path;
}

inline void runOne(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t options = in.byte();
    const uint8_t highest = in.byte();
    const std::string msg(in.rest());
    const std::string top = freshDirectory("qwk_reply");
    const std::string dir = top + "/replies";
    const std::string again = top + "/again";
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(again);
    writeFile(top + "/GUARD.MSG", "keep");
    writeFile(dir + "/" + kId + ".MSG", msg);

    const bool prior = (options & 2) != 0;
    const std::string store_path = makeStore(dir, prior);
    std::function<bool(unsigned)> known;
    if (options & 1) known = [highest](unsigned c) { return c <= highest; };
    const std::set<std::string> before = namesIn(dir);

    platform::DosFile store;
    FUZZ_CHECK(store.open(store_path, platform::OpenMode::ReadWrite));
    const packets::QwkReplyRead r = packets::readQwkReplyFile(store, prior ? 1 : 0, dir, kId, known);
    store.close();
    FUZZ_CHECK(r.found);
    FUZZ_CHECK(readAll(dir + "/" + kId + ".MSG") == msg);
    FUZZ_CHECK(readAll(top + "/GUARD.MSG") == "keep");
    const std::vector<ReplyRecord> first = records(store_path);
    FUZZ_CHECK(first.size() == size_t(prior) + size_t(r.loaded));
    if (!r.problem.empty()) FUZZ_CHECK(r.loaded == 0);
    std::set<std::string> expected = before;
    std::vector<std::string> texts;
    for (size_t i = prior; i < first.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%06zu.MSG", i + 1);
        FUZZ_CHECK(fieldText(first[i].text_file) == name);
        expected.insert(name);
        texts.push_back(readAll(dir + "/" + name));
        FUZZ_CHECK(texts.back().size() <= 2 * msg.size());
        if (known) FUZZ_CHECK(std::stoul(fieldText(first[i].area_tag)) <= highest);
    }
    FUZZ_CHECK(namesIn(dir) == expected);

    // Out again and back.
    if (prior) return;
    FUZZ_CHECK(store.open(store_path, platform::OpenMode::ReadWrite));
    const packets::QwkReplyWritten w =
        packets::writeQwkReplyFile(store, uint32_t(first.size()), dir, packets::QwkReplyWriting{kId, true});
    store.close();
    FUZZ_CHECK(w.created);
    FUZZ_CHECK(w.left_out == 0);
    // Every reply goes out, an inactive one with its mark.
    FUZZ_CHECK(size_t(w.replies) == first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%06zu.MSG", i + 1);
        FUZZ_CHECK(!exists(dir + "/" + name));
    }
    std::filesystem::copy_file(dir + "/" + kId + ".MSG", again + "/" + kId + ".MSG");
    const std::string again_store = makeStore(again, false);
    FUZZ_CHECK(store.open(again_store, platform::OpenMode::ReadWrite));
    const packets::QwkReplyRead r2 = packets::readQwkReplyFile(store, 0, again, kId, known);
    store.close();
    FUZZ_CHECK(r2.problem.empty());
    const std::vector<ReplyRecord> second = records(again_store);
    FUZZ_CHECK(second.size() == first.size());
    const bool own_line_bytes = msg.find_first_of("\r\n") != std::string::npos;
    for (size_t k = 0; k < second.size(); ++k) {
        const ReplyRecord& a = first[k];
        const ReplyRecord& b = second[k];
        FUZZ_CHECK(trimmed(fieldText(a.from)) == trimmed(fieldText(b.from)));
        FUZZ_CHECK(trimmed(fieldText(a.to)) == trimmed(fieldText(b.to)));
        FUZZ_CHECK(trimmed(fieldText(a.subject)) == trimmed(fieldText(b.subject)));
        FUZZ_CHECK(fieldText(a.area_tag) == fieldText(b.area_tag));
        FUZZ_CHECK(a.reply_to == b.reply_to);
        FUZZ_CHECK(a.date == b.date);
        FUZZ_CHECK(a.message_flags == b.message_flags);
        char name[32];
        std::snprintf(name, sizeof name, "%06zu.MSG", k + 1);
        if (!own_line_bytes) FUZZ_CHECK(trimmed(readAll(again + "/" + name)) == trimmed(texts[k]));
    }
}

}  // namespace quillon::fuzzkit::qwk_reply

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::qwk_reply::runOne(data, size);
    return 0;
}
#endif
