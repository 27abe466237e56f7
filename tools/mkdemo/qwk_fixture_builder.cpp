// The QWK builder of the tests, compiled into this tool like the Blue Wave
// one, with the one file writer it takes from the test support.
#include <fstream>
#include <stdexcept>

#include "support/qwk_builder.cpp"

namespace quillon::testing {

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace quillon::testing
