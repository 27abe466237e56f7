/*
 * Opens a pseudo-terminal pair and gathers what is written to its slave side. A background thread
 * moves bytes from the master into received_ under mutex_ and stamps the time; take() waits until
 * that stamp is old enough and then empties the buffer. Until the thread is started, take() has
 * nothing to return.
 */
#include "platform/pty_pair.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace quillon::platform {

namespace {
int64_t nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

PtyPair::PtyPair(int columns, int rows, bool start_reader) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
        master_ = slave_ = -1;
        return;
    }
    last_data_ms_ = nowMs();
    if (start_reader) startReader();
}

void PtyPair::startReader() {
    if (master_ < 0 || reader_.joinable()) return;
    reader_ = std::thread([this] { readLoop(); });
}

PtyPair::~PtyPair() {
    stop_ = true;
    // The thread must end before the descriptors close, or it could poll a number already reused.
    // Its 10 ms poll timeout lets it notice stop_ soon.
    if (reader_.joinable()) reader_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void PtyPair::readLoop() {
    char buf[4096];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        int r = ::poll(&p, 1, 10);
        if (r <= 0 || !(p.revents & POLLIN)) continue;
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(buf, static_cast<size_t>(n));
        last_data_ms_ = nowMs();
    }
}

std::string PtyPair::take(int quiet_ms) {
    const int64_t start = nowMs();
    for (;;) {
        // Silence counts from this call or from the last data, whichever is later: with quiet_ms
        // 30 and a last byte 20 ms into the call, take returns after about 50 ms.
        int64_t last = last_data_ms_ > start ? static_cast<int64_t>(last_data_ms_) : start;
        int64_t quiet_for = nowMs() - last;
        if (quiet_for >= quiet_ms) break;
        ::usleep(static_cast<useconds_t>((quiet_ms - quiet_for) * 1000));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    out.swap(received_);
    return out;
}

void PtyPair::send(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// A changed size makes the kernel send SIGWINCH to the terminal's foreground process group.
void PtyPair::setSize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
}

}  // namespace quillon::platform
