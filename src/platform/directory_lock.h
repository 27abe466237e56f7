#pragma once
// An advisory lock on a directory (flock on the directory itself), held by
// this process for as long as the object lives: another copy of the reader
// that asks for the same directory is refused. The lock is the kernel's: a
// process that ends, however it ends, holds none any more, and programs the
// reader starts do not inherit it. A lock on the directory rather than on a
// file in it cannot be lost to whatever removes, replaces or unpacks files
// there.

#include <string>

namespace quillon::platform {

class DirectoryLock {
public:
    enum class Result { Taken, HeldElsewhere, NoDirectory };

    DirectoryLock() = default;
    ~DirectoryLock() { release(); }
    DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the lock of dir without waiting (releasing one held before).
    // HeldElsewhere: another open of the directory holds it (another
    // process, or another DirectoryLock of this one).
    Result tryLock(const std::string& dir);
    void release();
    bool held() const { return fd_ >= 0; }
    // True when the lock is held and dir is the directory it is held on.
    bool covers(const std::string& dir) const;

private:
    int fd_ = -1;
};

}  // namespace quillon::platform
