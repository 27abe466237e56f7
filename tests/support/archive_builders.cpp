/*
 * Turns a list of members into a complete ZIP, ARJ, LZH or RAR archive, returned as one byte
 * string. The builders share low-byte-first writers, a fixed timestamp and Unix mode values, so
 * equal input gives identical bytes. For ARJ, LZH and RAR a header is assembled in its own string
 * first, since the length and checksum stored with it depend on the finished bytes. ZIP gathers
 * its directory in a second string while the members are written.
 */
#include "support/archive_builders.h"

namespace quillon::testing {

namespace {

// 2020-01-01 12:00:00 as a DOS date and time.
constexpr uint32_t kDosTime = ((2020u - 1980u) << 25) | (1u << 21) | (1u << 16) | (12u << 11);

void put8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
// Low byte first, so 0x1234 becomes 34 12. Bits above the field's width are dropped without
// notice, so sizes must fit their field.
void put16(std::string& out, uint32_t v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Works through each byte from its lowest bit, starting from zero, which is the CRC-16 that LZH
// keeps for member data. The digits 123456789 give 0xBB3D, and empty input gives 0.
uint16_t crc16Of(const std::string& bytes) {
    uint16_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Octal Unix modes, with the file type above the nine permission bits: 0x81A4 for a regular file,
// 0xA1FF for a link.
constexpr uint32_t kUnixFile = 0100644;
constexpr uint32_t kUnixLink = 0120777;

}  // namespace

// Same shift-and-xor scheme as crc16Of, but starting from all ones and inverted at the end, as
// ZIP, ARJ and RAR expect. The digits 123456789 give 0xCBF43926, and empty input gives 0.
uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::string zipArchive(const std::vector<ArchiveMember>& members) {
    std::string out, central;
    for (const ArchiveMember& m : members) {
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte. A member named "a" holding "hi" takes 30 + 1 + 2 bytes, so the
        // next one gets offset 33.
        uint32_t offset = static_cast<uint32_t>(out.size());
        uint32_t crc = crc32Of(m.data);
        uint32_t size = static_cast<uint32_t>(m.data.size());
        put32(out, 0x04034B50);
        put16(out, 10);  // version needed
        put16(out, 0);   // flags
        put16(out, 0);   // stored
        put32(out, kDosTime);
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, static_cast<uint32_t>(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += m.data;

        put32(central, 0x02014B50);
        put16(central, (3u << 8) | 30);  // made by Unix
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put32(central, kDosTime);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, static_cast<uint32_t>(m.name.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        // The mode sits in the upper 16 bits, where readers look for it when the "made by" high
        // byte is 3.
        put32(central, (m.symlink ? kUnixLink : kUnixFile) << 16);
        put32(central, offset);
        central += m.name;
    }
    // Measured before the directory is appended, as the end record must give the directory's
    // start. With no members the archive is the 22-byte end record alone.
    uint32_t central_offset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint32_t>(members.size()));
    put16(out, static_cast<uint32_t>(members.size()));
    put32(out, static_cast<uint32_t>(central.size()));
    put32(out, central_offset);
    put16(out, 0);
    return out;
}

namespace {

// One ARJ header: id, basic header size, the basic header (fixed part,
// name, comment), its CRC-32, and an empty extended header.
std::string arjHeader(const std::string& fixed, const std::string& name) {
    // The first zero ends the name, the second an empty comment. With a 30-byte fixed part,
    // "test.arj" gives a basic size of 40.
    std::string basic = fixed + name + '\0' + '\0';
    std::string out;
    put8(out, 0x60);
    put8(out, 0xEA);
    put16(out, static_cast<uint32_t>(basic.size()));
    out += basic;
    put32(out, crc32Of(basic));
    put16(out, 0);
    return out;
}

}  // namespace

std::string arjArchive(const std::vector<ArchiveMember>& members) {
    constexpr uint32_t kUnixHost = 2;
    std::string main;
    // Counts the fixed fields from this byte through the last put8, so adding or removing a field
    // means changing the 30.
    put8(main, 30);  // first header size
    put8(main, 11);  // archiver version
    put8(main, 1);   // minimum version to extract
    put8(main, kUnixHost);
    put8(main, 0x10);  // flags
    put8(main, 0);     // security version
    put8(main, 2);     // file type: main header
    put8(main, 0);
    put32(main, kDosTime);
    put32(main, kDosTime);
    put32(main, 0);  // archive size
    put32(main, 0);  // security envelope position
    put16(main, 0);  // filespec position
    put16(main, 0);  // security envelope length
    put8(main, 0);
    put8(main, 0);
    std::string out = arjHeader(main, "test.arj");

    for (const ArchiveMember& m : members) {
        std::string fixed;
        put8(fixed, 30);
        put8(fixed, 11);
        put8(fixed, 1);
        put8(fixed, kUnixHost);
        put8(fixed, 0);  // flags
        put8(fixed, 0);  // method: stored
        put8(fixed, 0);  // file type: binary
        put8(fixed, 0);
        put32(fixed, kDosTime);
        // Packed size, then original size, equal because nothing is compressed. The header's own
        // CRC does not cover the data, hence the separate one below.
        put32(fixed, static_cast<uint32_t>(m.data.size()));
        put32(fixed, static_cast<uint32_t>(m.data.size()));
        put32(fixed, crc32Of(m.data));
        put16(fixed, 0);
        put16(fixed, m.symlink ? kUnixLink : kUnixFile);
        put8(fixed, 0);
        put8(fixed, 0);
        out += arjHeader(fixed, m.name) + m.data;
    }
    // A header with basic size 0 ends the archive.
    put8(out, 0x60);
    put8(out, 0xEA);
    put16(out, 0);
    return out;
}

std::string lzhArchive(const std::vector<ArchiveMember>& members) {
    std::string out;
    for (const ArchiveMember& m : members) {
        // A link carries its target in the name and has no data, so its original size and CRC are
        // both 0.
        std::string name = m.symlink ? m.name + "|" + m.data : m.name;
        std::string data = m.symlink ? std::string() : m.data;
        // One extended header: the Unix mode (type 0x50), then no more.
        std::string ext;
        put8(ext, 0x50);
        put16(ext, m.symlink ? kUnixLink : kUnixFile);
        put16(ext, 0);
        std::string body = m.symlink ? "-lhd-" : "-lh0-";
        // Level 1 counts extended headers in the packed size: 2 bytes of data plus the 5-byte mode
        // header give 7 here and 2 in the next field.
        put32(body, static_cast<uint32_t>(data.size() + ext.size()));
        put32(body, static_cast<uint32_t>(data.size()));
        put32(body, kDosTime);
        put8(body, 0x20);  // attribute
        put8(body, 1);     // header level
        put8(body, static_cast<uint32_t>(name.size()));
        body += name;
        put16(body, crc16Of(data));
        put8(body, 'U');
        put16(body, static_cast<uint32_t>(ext.size()));
        uint32_t sum = 0;
        for (unsigned char c : body) sum += c;
        // Size and checksum cover body only. Body is 25 bytes plus the name and its size must fit
        // one byte, so the name, with any link target, can have at most 230 bytes.
        put8(out, static_cast<uint32_t>(body.size()));
        put8(out, sum & 0xFF);
        out += body + ext + data;
    }
    put8(out, 0);
    return out;
}

namespace {

// The 7 counts the checksum, type, flags and size fields. The checksum is the low half of a CRC-32
// over all that follows it in the block, so it is computed last. Member data is not counted; the
// caller appends it.
std::string rarBlock(uint32_t type, uint32_t flags, const std::string& rest) {
    std::string b;
    put8(b, type);
    put16(b, flags);
    put16(b, static_cast<uint32_t>(7 + rest.size()));
    b += rest;
    std::string out;
    put16(out, crc32Of(b) & 0xFFFF);
    return out + b;
}

}  // namespace

std::string rarArchive(const std::vector<ArchiveMember>& members) {
    // The explicit length keeps the final zero byte, which would otherwise end the string early.
    std::string out("Rar!\x1A\x07\x00", 7);
    out += rarBlock(0x73, 0, std::string(6, '\0'));
    for (const ArchiveMember& m : members) {
        std::string rest;
        put32(rest, static_cast<uint32_t>(m.data.size()));
        put32(rest, static_cast<uint32_t>(m.data.size()));
        put8(rest, 3);  // host: Unix
        put32(rest, crc32Of(m.data));
        put32(rest, kDosTime);
        put8(rest, 20);    // version needed
        put8(rest, 0x30);  // method: store
        put16(rest, static_cast<uint32_t>(m.name.size()));
        put32(rest, m.symlink ? kUnixLink : kUnixFile);
        rest += m.name;
        out += rarBlock(0x74, 0x8000, rest) + m.data;  // 0x8000: data follows
    }
    // A ready-made closing block; its zero bytes also need the explicit length.
    out += std::string("\xC4\x3D\x7B\x00\x40\x07\x00", 7);
    return out;
}

}  // namespace quillon::testing
