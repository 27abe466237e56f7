// libFuzzer target: the board's new-files list and a request file left by
// another program. The input is the whole file.
//
// Checks: the list indexed from a file (in blocks) gives the same lines as
// the bytes; every line lies inside the file, holds at most 255 bytes and
// starts after the one before; no line at the end is empty. The request
// file gives ten names of at most 12 characters without a NUL, and writing
// them back and reading again gives the non-empty ones in their order.

#include <vector>

#include "fuzz_harness.h"
#include "reader/file_requests.h"
#include "reader/new_files_list.h"

namespace quillon::fuzzkit::new_files {

inline void runOne(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const reader::NewFilesIndex index = reader::indexNewFilesText(bytes);
    FUZZ_CHECK(index.offsets.size() == index.lengths.size());
    for (size_t i = 0; i < index.count(); ++i) {
        FUZZ_CHECK(index.lengths[i] <= reader::NEW_FILES_LINE_LIMIT);
        FUZZ_CHECK(size_t(index.offsets[i]) + index.lengths[i] <= size);
        FUZZ_CHECK(i == 0 || index.offsets[i] > index.offsets[i - 1]);
    }
    FUZZ_CHECK(index.count() == 0 || index.lengths.back() > 0);

    const std::string dir = freshDirectory("new_files");
    writeFile(dir + "/NEWFILES.TXT", bytes);
    reader::NewFilesIndex from_file;
    FUZZ_CHECK(reader::indexNewFilesList(dir + "/NEWFILES.TXT", from_file));
    FUZZ_CHECK(from_file.offsets == index.offsets && from_file.lengths == index.lengths);

    writeFile(dir + "/TEST.REQ", bytes);
    const std::vector<std::string> names = reader::readFileRequests(dir + "/TEST.REQ");
    FUZZ_CHECK(names.size() == size_t(reader::FILE_REQUEST_LIMIT));
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        FUZZ_CHECK(name.size() <= size_t(reader::FILE_REQUEST_NAME_LENGTH));
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        const size_t first = name.find_first_not_of(' ');
        if (first != std::string::npos) kept.push_back(name.substr(first, name.find_last_not_of(' ') - first + 1));
    }
    FUZZ_CHECK(reader::writeFileRequests(dir + "/TEST.REQ", names));
    std::vector<std::string> again = reader::readFileRequests(dir + "/TEST.REQ");
    again.resize(kept.size());
    FUZZ_CHECK(again == kept);
}

}  // namespace quillon::fuzzkit::new_files

#ifndef QUILLON_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quillon::fuzzkit::new_files::runOne(data, size);
    return 0;
}
#endif
