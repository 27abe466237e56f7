// quillon-kbdgen: makes the reader's key bindings file from its readable
// text form, and shows a bindings file as that text.
//
//   quillon-kbdgen make <bindings.txt> <readmsg.kbd>
//   quillon-kbdgen dump <readmsg.kbd>
//
// Text form: one binding a line, "<command number> <key name>", the key
// name as the keyboard editor shows it ("Up", "Ctrl-PgUp", "Alt-J", "F1",
// "Enter", "ESC", "Ctrl-R", "Space"; a single character for a plain key).
// Anything after the key name is a comment, and so is a line starting
// with ";". The records are written in the order of the lines. "make"
// refuses a key bound twice, an unknown key name, a command outside
// 1..51, and a text that leaves a command without a key.

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/keyboard_config.h"
#include "frame/reader_commands.h"

using quillon::frame::KeyBinding;

namespace {

int fail(const std::string& where, int line, const std::string& what) {
    std::cerr << where << ":" << line << ": " << what << "\n";
    return 1;
}

int make(const std::string& in_path, const std::string& out_path) {
    std::ifstream in(in_path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << in_path << "\n";
        return 1;
    }
    std::vector<KeyBinding> bindings;
    std::map<std::pair<int, int>, int> line_of_key;
    std::set<int> commands;
    std::string text;
    int line_no = 0;
    while (std::getline(in, text)) {
        ++line_no;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        std::string number, name;
        if (!(words >> number) || number[0] == ';') continue;
        for (char c : number)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return fail(in_path, line_no, "not a command number: " + number);
        const int command = std::stoi(number);
        if (!quillon::frame::isReaderCommand(command))
            return fail(in_path, line_no, "no such command: " + number);
        if (!(words >> name)) return fail(in_path, line_no, "no key for command " + number);
        std::optional<KeyBinding> key = quillon::frame::parseKeyName(name);
        if (!key) return fail(in_path, line_no, "unknown key name: " + name);
        // Plain keys are matched ignoring case, so "r" and "R" are one key.
        int ch = key->key_char;
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        const std::pair<int, int> id{ch, ch == 0 ? key->key_scan : 0};
        auto [it, fresh] = line_of_key.emplace(id, line_no);
        if (!fresh)
            return fail(in_path, line_no,
                        "key " + name + " is already bound on line " + std::to_string(it->second));
        key->command = static_cast<uint8_t>(command);
        bindings.push_back(*key);
        commands.insert(command);
    }
    for (int c = 1; c <= quillon::frame::KEY_COMMAND_COUNT; ++c)
        if (!commands.count(c))
            return fail(in_path, line_no, "command " + std::to_string(c) + " (" +
                                              quillon::frame::commandName(c) + ") has no key");
    if (bindings.size() > static_cast<size_t>(quillon::frame::KEY_BINDING_LIMIT))
        return fail(in_path, line_no, "more bindings than the reader reads");
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    const std::string bytes = quillon::frame::serializeKeyBindings(bindings);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "cannot write " << out_path << "\n";
        return 1;
    }
    return 0;
}

int dump(const std::string& path) {
    std::optional<std::vector<KeyBinding>> bindings = quillon::frame::loadKeyBindings(path);
    if (!bindings) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    for (const KeyBinding& b : *bindings) {
        std::string name = quillon::frame::keyName(b.key_char, b.key_scan);
        if (b.key_char == ' ') name = "Space";
        if (b.key_char >= 'a' && b.key_char <= 'z') name = std::string(1, static_cast<char>(b.key_char));
        char line[160];
        std::snprintf(line, sizeof line, "%-3d %-14s ; %s\n", b.command, name.c_str(),
                      quillon::frame::commandName(b.command).c_str());
        std::cout << line;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    if (verb == "make" && argc == 4) return make(argv[2], argv[3]);
    if (verb == "dump" && argc == 3) return dump(argv[2]);
    std::cerr << "usage: quillon-kbdgen make <bindings.txt> <readmsg.kbd>\n"
                 "       quillon-kbdgen dump <readmsg.kbd>\n";
    return 2;
}
