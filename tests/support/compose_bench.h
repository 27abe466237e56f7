#pragma once
// A composing bench on top of the reader bench: the packet open with its
// reply store in a Reply work path of the scratch directory, the shipped
// English language file, the scratch directory as the working directory
// (where "MSGTEMP.TXT" is made), and editor stand-ins: small shell
// scripts given as the configured editor.
//
// Header only: a test file that includes it also includes
// "support/reader_fixture.h", "reader/area_pick_list.h" and the headers below, which name the
// libraries it links.
//
//   ComposeBench bench;
//   bench.builder.area("1", "LOCAL", "Local chat").message(...);
//   bench.open();
//   bench.useEditor("printf 'Hello\\n' >> \"$1\"");
//   bench.con().extended(kF10).type("s");

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compose/composer.h"
#include "frame/config_record.h"
#include "frame/language_file.h"
#include "msgbase/open_packet.h"
#include "msgbase/reply_records.h"
#include "msgbase/reply_store.h"
#include "platform/fixed_text.h"
#include "reader/area_pick_list.h"
#include "support/reader_fixture.h"
#include "support/scoped_state.h"
#include "support/screen_fixture.h"
#include "support/test_paths.h"
#include "ui/texts.h"

namespace quillon::testing {

constexpr uint8_t kScanF10 = 0x44;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;

class ComposeBench : public ReaderBench {
public:
    ComposeBench() : replies(dir.path() / "REPLY"), rec(&resetRecordingScreen()) {
        std::filesystem::create_directories(replies);
        ui::setLanguageStrings(frame::parseLanguageText(readFile(sourceDir() / "data" / "language.eng")));
        setFieldText(frame::config().reply_work_dir, replies.string() + "/");
        setFieldText(frame::config().work_dir, (dir.path() / "work").string() + "/");
        compose::otherAreaMark() = false;
        msgbase::setReplyClock([] { return int64_t(1700000000); });
    }
    ~ComposeBench() {
        if (msgbase::MailPacket* p = msgbase::openedPacket()) p->closeReplies();
        compose::resetComposerSeams();
        msgbase::setReplyClock(nullptr);
    }

    // Opens the packet and its reply store; the working directory becomes
    // the scratch directory until the bench goes.
    void open() {
        ReaderBench::open();
        msgbase::theOpenPacket().settings().reply_work_dir = replies.string() + "/";
        packet().openReplies();
        reader::selectAreaTables(1);
        in_dir = std::make_unique<InDirectory>(dir.path());
    }

    // Makes a shell script with this body the configured editor; the work
    // file's name is its first argument.
    std::string useEditor(const std::string& body, const std::string& name = "editor.sh") {
        const std::filesystem::path script = dir / name;
        writeFile(script, "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        setFieldText(frame::config().editor_cmd, script.string());
        return script.string();
    }

    // Loads message n of area a as the reader shows it.
    void show(int area, int n) {
        msgbase::MailPacket& p = packet();
        p.selectArea(p.areaRecord(area));
        reader::selectAreaTables(area);
        ASSERT_TRUE(p.loadMessage(n));
        ASSERT_TRUE(p.formatText());
    }

    int replyCount() { return packet().info.reply_count; }
    msgbase::ReplyRecord record(int n) {
        const std::string bytes = readFile(replies / (builder.identifier + ".UPL"));
        msgbase::ReplyRecord r{};
        const size_t at = msgbase::UPL_HEADER_SIZE + size_t(n - 1) * msgbase::UPL_RECORD_SIZE;
        if (bytes.size() >= at + sizeof r) std::memcpy(&r, bytes.data() + at, sizeof r);
        return r;
    }
    std::string text(int number) { return readFile(replies / compose::textFileName(number)); }
    bool textExists(int number) { return std::filesystem::exists(replies / compose::textFileName(number)); }

    // Whether any screen the console showed while waiting held the text.
    bool shown(const std::string& text) {
        for (const std::string& shot : rec->shots)
            if (shot.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path replies;
    RecordingConsole* rec;
    std::unique_ptr<InDirectory> in_dir;
};

}  // namespace quillon::testing
