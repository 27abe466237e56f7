#pragma once
// A pseudo-terminal for tests and benchmarks: the program under test talks
// to the slave side as to a real terminal, the test types into the master
// side and collects everything the program wrote there.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace quillon::platform {

class PtyPair {
public:
    // The reader thread starts at once unless start_reader is false; a test
    // that forks starts it afterwards (startReader), since a child forked
    // while another thread holds a lock (the allocator's) can hang.
    explicit PtyPair(int columns = 80, int rows = 25, bool start_reader = true);
    void startReader();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // Everything written to the terminal since the last take(), once no
    // more output has arrived for quiet_ms milliseconds.
    std::string take(int quiet_ms = 30);
    // Bytes as the keyboard would send them.
    void send(std::string_view bytes);
    // The window size the terminal reports.
    void setSize(int columns, int rows);

private:
    void readLoop();

    int master_ = -1;
    int slave_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::atomic<int64_t> last_data_ms_{0};
};

}  // namespace quillon::platform
