#pragma once
// Stand-ins for the archiver seams: a UI that records what it was asked to
// show, and a runner that records each call and can act like an archiver.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "packets/archiver.h"

namespace quillon::testing {

class RecordingArchiverUi : public packets::ArchiverUi {
public:
    struct Box {
        int text;
        bool display_output;
    };
    std::vector<Box> boxes;
    int finished = 0;
    int packet_not_found = 0;
    std::vector<std::string> notices;  // titles
    std::vector<std::vector<std::string>> unsent_questions;
    bool allow_erasing_unsent = false;
    std::vector<std::string> fatal_messages;

    void archiverStarting(int box_text, bool display_output) override {
        boxes.push_back({box_text, display_output});
    }
    void archiverFinished() override { ++finished; }
    void packetNotFound() override { ++packet_not_found; }
    void notice(const std::string& title, const std::vector<std::string>&) override {
        notices.push_back(title);
    }
    bool confirmEraseUnsentReplies(const std::vector<std::string>& files) override {
        unsent_questions.push_back(files);
        return allow_erasing_unsent;
    }
    void fatalMessage(const std::string& text) override { fatal_messages.push_back(text); }
};

class RecordingRunner : public packets::ProgramRunner {
public:
    struct Call {
        std::string program;
        std::string argument;
        bool quiet;
        std::filesystem::path cwd;  // the current directory during the call
    };
    std::vector<Call> calls;
    // Runs during each call, in the directory the archiver would run in.
    std::function<void(const Call&)> action;
    int status = 0;

    int run(const std::string& program, const std::string& argument, bool quiet) override {
        calls.push_back({program, argument, quiet, std::filesystem::current_path()});
        if (action) action(calls.back());
        return status;
    }
};

}  // namespace quillon::testing
