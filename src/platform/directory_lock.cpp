/*
 * Keeps a descriptor open on a directory under an exclusive flock, so whoever owns the descriptor
 * owns the lock, and -1 stands for no lock. Taking, moving and releasing hand that single
 * descriptor on or close it.
 */
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_files.h"

namespace quillon::platform {

namespace {
std::string hostDirectory(const std::string& dir) {
    const std::string path = normalizePath(dir);
    // An empty string is no valid path for open or stat, so it becomes the working directory.
    return path.empty() ? "." : resolveCaseless(path);
}
}  // namespace

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

DirectoryLock::Result DirectoryLock::tryLock(const std::string& dir) {
    // Dropped first because a second open of the same directory would conflict with the lock this
    // object already holds.
    release();
    const std::string path = hostDirectory(dir);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::NoDirectory;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return Result::HeldElsewhere;
    }
    fd_ = fd;
    return Result::Taken;
}

void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

bool DirectoryLock::covers(const std::string& dir) const {
    if (fd_ < 0) return false;
    const std::string path = hostDirectory(dir);
    struct stat held_st, dir_st;
    // Device and inode identify the directory, so another spelling or a link to it also counts.
    return ::fstat(fd_, &held_st) == 0 && ::stat(path.c_str(), &dir_st) == 0 && held_st.st_dev == dir_st.st_dev &&
           held_st.st_ino == dir_st.st_ino;
}

}  // namespace quillon::platform
