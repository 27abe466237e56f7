// Build step: makes TABLES.DAT from the readable description in
// tables.txt (character sets by code point, fallbacks, and the tables to
// make). Usage: make_tables <tables.txt> <TABLES.DAT>
//
// Kept free of the program's libraries so that it runs early in the build.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lies above 0x10FFFF, the highest value parseCodePoint accepts, so it can't be mistaken for a
// code point read from the text.
constexpr uint32_t kNone = 0xFFFFFFFF;

// Only the upper half is kept. Bytes below 0x80 stand for the code point of the same value in
// every set, which byteOf and the table loop both build in.
struct Charset {
    uint32_t high[128];  // code points of bytes 0x80-0xFF, kNone for no character
};

struct TableSpec {
    std::string name;
    int type = 0;
    std::string from, to;
};

// Every call comes before the output file is opened, so a bad description leaves an existing
// TABLES.DAT untouched.
[[noreturn]] void fail(int line, const std::string& why) {
    std::cerr << "tables.txt:" << line << ": " << why << "\n";
    std::exit(1);
}

uint32_t parseCodePoint(const std::string& word, int line) {
    if (word == "-") return kNone;
    char* end = nullptr;
    unsigned long v = std::strtoul(word.c_str(), &end, 16);
    // The whole word must be hexadecimal: "20AC" gives 0x20AC, while "20ACh" stops at the h and
    // fails.
    if (word.empty() || *end != '\0' || v > 0x10FFFF) fail(line, "bad code point '" + word + "'");
    return static_cast<uint32_t>(v);
}

// The byte of the set holding the code point, or -1.
int byteOf(const Charset& cs, uint32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    // When a set holds a code point twice, the lowest byte wins.
    for (int i = 0; i < 128; ++i) {
        if (cs.high[i] == cp) return 0x80 + i;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_tables <tables.txt> <TABLES.DAT>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    std::map<std::string, Charset> charsets;
    std::map<uint32_t, std::vector<uint32_t>> approx;
    std::vector<TableSpec> tables;

    std::string text;
    int line_no = 0;
    // Names the charset whose rows are being read, and is empty between charsets.
    std::string open_charset;
    int charset_rows = 0;
    while (std::getline(in, text)) {
        ++line_no;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;

        // Until eight rows are in, each line that is not blank or a comment must be a row, so a
        // keyword here is an error. Entry 5 of row 2 goes to high[37], which is byte 0xA5.
        if (!open_charset.empty() && charset_rows < 8) {
            if (w.size() != 16) fail(line_no, "a charset row has sixteen entries");
            for (int i = 0; i < 16; ++i) charsets[open_charset].high[charset_rows * 16 + i] = parseCodePoint(w[i], line_no);
            if (++charset_rows == 8) open_charset.clear();
            continue;
        }
        if (w[0] == "charset" && w.size() == 2) {
            if (charsets.count(w[1])) fail(line_no, "charset defined twice");
            charsets[w[1]] = Charset{};
            open_charset = w[1];
            charset_rows = 0;
        } else if (w[0] == "approx" && w.size() >= 3) {
            std::vector<uint32_t> fallbacks;
            for (size_t i = 2; i < w.size(); ++i) fallbacks.push_back(parseCodePoint(w[i], line_no));
            // A later line for the same code point replaces the earlier fallbacks.
            approx[parseCodePoint(w[1], line_no)] = fallbacks;
        } else if (w[0] == "table" && w.size() == 5) {
            TableSpec t;
            t.name = w[1];
            if (w[2] == "In") t.type = 1;
            else if (w[2] == "Out") t.type = 0;
            else fail(line_no, "type is In or Out");
            t.from = w[3];
            t.to = w[4];
            // Twenty characters and a terminating zero fill bytes 0 to 20 of the record, just
            // before the type at byte 21.
            if (t.name.size() > 20) fail(line_no, "a table name has at most 20 characters");
            tables.push_back(t);
        } else {
            fail(line_no, "unknown line");
        }
    }
    if (!open_charset.empty()) fail(line_no, "charset " + open_charset + " is cut short");
    if (tables.size() > 255) fail(line_no, "at most 255 tables");

    std::string out;
    for (const TableSpec& t : tables) {
        auto from = charsets.find(t.from);
        auto to = charsets.find(t.to);
        if (from == charsets.end() || to == charsets.end()) fail(0, "table " + t.name + " names an unknown charset");
        // 21 bytes of name, one of type and 256 of mapping make 278. The zero fill also terminates
        // the name.
        char record[278];
        std::memset(record, 0, sizeof record);
        std::memcpy(record, t.name.data(), t.name.size());
        record[21] = static_cast<char>(t.type);
        for (int c = 0; c < 256; ++c) {
            // Bytes below 0x80, and bytes without a character in the source set, map to
            // themselves.
            int result = c;
            if (c >= 0x80) {
                const uint32_t cp = from->second.high[c - 0x80];
                if (cp != kNone) {
                    result = byteOf(to->second, cp);
                    if (result < 0) {
                        auto a = approx.find(cp);
                        if (a != approx.end()) {
                            // Fallbacks are tried in their listed order. With "approx 201C 22" and
                            // a target set lacking U+201C, the result is byte 0x22.
                            for (uint32_t f : a->second) {
                                result = byteOf(to->second, f);
                                if (result >= 0) break;
                            }
                        }
                    }
                    if (result < 0) result = '?';
                }
            }
            record[22 + c] = static_cast<char>(result);
        }
        out.append(record, sizeof record);
    }

    // Binary mode matters because the mapping contains byte 0x0A, which a text stream may expand
    // on some platforms.
    std::ofstream dat(argv[2], std::ios::binary | std::ios::trunc);
    dat.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!dat) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
