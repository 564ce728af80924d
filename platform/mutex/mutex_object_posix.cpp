#include "platform/mutex/mutex_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/core/win32_error.h"
#include "platform/mutex/lock_folder.h"

namespace orvyn::platform {
namespace {

// Byte ranges of a lock file.
constexpr off_t kExistsByte = 0;  // shared by every process that has the mutex open
constexpr off_t kOwnerByte = 1;   // exclusive for the owning process
// Exclusive while a process tests byte 0 and locks it, so that "did it exist" and "now it does"
// are one step for every creator and opener.
constexpr off_t kGuardByte = 2;
// 1 while owned, 0 after a release: a new owner that finds 1 took the mutex from an owner that
// died holding it.
constexpr off_t kOwnedMarkOffset = 8;

// A creator or opener holds the guard for a few system calls; one that is stopped or stuck must
// not hang everyone else.
constexpr uint32_t kGuardWaitMs = 2000;
constexpr uint32_t kPollMs = 5;

// The process's one view of a named mutex: the lock file that all of the process's handles of
// that name share, the count of those handles, and which thread owns the mutex how many times.
class LockFileMutex final : public MutexObject {
 public:
  LockFileMutex(std::string path, int fd) noexcept : m_path(std::move(path)), m_fd(fd) {}
  ~LockFileMutex();
  LockFileMutex(const LockFileMutex&) = delete;
  LockFileMutex& operator=(const LockFileMutex&) = delete;

  WaitResult WaitOn(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper, int& error);
  bool ReleaseOne(int& error);

  const std::string m_path;
  const int m_fd;
  uint32_t m_handles = 1;  // guarded by the registry's lock

 private:
  enum class TakeResult { Taken, TakenAbandoned, Busy, Failed };
  TakeResult TryTake(int& error);

  std::mutex m_ownerLock;
  std::thread::id m_owner;
  uint32_t m_recursion = 0;
};

int LockRange(int fd, short type, off_t start, bool* busy) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
      if (busy != nullptr)
        *busy = false;
      return 0;
    }
    if (errno == EINTR)
      continue;
    if (busy != nullptr && (errno == EAGAIN || errno == EACCES)) {
      *busy = true;
      return 0;
    }
    return errno;
  }
}

// Whether another open file description (this process's own has none on the name: the registry
// keeps one per name) holds a lock on the byte.
bool LockedByOthers(int fd, off_t start, int& error) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    error = errno;
    return false;
  }
  error = 0;
  return lock.l_type != F_UNLCK;
}

void WriteOwnedMark(int fd, bool owned) {
  const char mark = owned ? 1 : 0;
  // A mark that cannot be written only loses the abandoned report, never the lock itself.
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, &mark, 1, kOwnedMarkOffset);
}

bool ReadOwnedMark(int fd) {
  char mark = 0;
  return ::pread(fd, &mark, 1, kOwnedMarkOffset) == 1 && mark != 0;
}

class GuardLock {
 public:
  // The bound is real time: the guard is held for a few system calls whatever the suite's time
  // scale says.
  explicit GuardLock(int fd) : m_fd(fd) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      bool busy = false;
      m_error = LockRange(m_fd, F_WRLCK, kGuardByte, &busy);
      if (m_error != 0 || !busy) {
        m_held = m_error == 0;
        return;
      }
      if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kGuardWaitMs)) {
        m_error = ETIMEDOUT;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~GuardLock() {
    if (m_held)
      LockRange(m_fd, F_UNLCK, kGuardByte, nullptr);
  }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;
  bool Held() const { return m_held; }
  int Error() const { return m_error; }

 private:
  int m_fd;
  bool m_held = false;
  int m_error = 0;
};

int Win32FromErrnoForMutex(int errnoValue) {
  if (errnoValue == ETIMEDOUT)
    return ERROR_TIMEOUT;
  if (errnoValue == ELOOP || errnoValue == ENXIO)
    return ERROR_INVALID_NAME;
  return Win32ErrorFromErrno(errnoValue);
}

// The process's mutex objects and their lock are never destroyed: a handle kept in static storage
// that was made before them would otherwise close at exit into a registry already gone. The end of
// the process drops the locks of whatever is still open.
struct MutexRegistry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<LockFileMutex>> objects;
};

MutexRegistry& TheRegistry() {
  union Immortal {
    Immortal() : registry() {}
    ~Immortal() {}
    MutexRegistry registry;
  };
  static Immortal immortal;
  return immortal.registry;
}

std::mutex& RegistryLock() {
  return TheRegistry().lock;
}

std::map<std::string, std::unique_ptr<LockFileMutex>>& Registry() {
  return TheRegistry().objects;
}

// Opens the lock file without following a link that someone planted in the shared folder, and
// accepts only a plain file (a FIFO there would otherwise block the open).
int OpenLockFile(const std::string& path, bool create, int& error) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  if (create)
    flags |= O_CREAT;
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = ENXIO;
    return -1;
  }
  // Every user's processes open the same file, whatever this process's umask.
  if (info.st_uid == ::geteuid() && (info.st_mode & 0666) != 0666)
    ::fchmod(fd, 0666);
  return fd;
}

}  // namespace

MutexObject* MutexObject::Obtain(std::string_view name, bool create, bool& existed, int& error) {
  existed = false;
  error = 0;
  const std::optional<std::string> fileName = MutexLockFileName(name);
  if (!fileName) {
    error = name.empty() ? ERROR_INVALID_NAME : ERROR_FILENAME_EXCED_RANGE;
    return nullptr;
  }
  const std::optional<std::string> folder = GetMutexLockFolder();
  if (!folder) {
    error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  std::string path = *folder + "/" + *fileName;

  std::lock_guard registryGuard(RegistryLock());
  auto& objects = Registry();
  if (auto found = objects.find(path); found != objects.end()) {
    ++found->second->m_handles;
    existed = true;
    return found->second.get();
  }

  int openError = 0;
  const int fd = OpenLockFile(path, create, openError);
  if (fd < 0) {
    error = Win32FromErrnoForMutex(openError);
    return nullptr;
  }
  auto object = std::make_unique<LockFileMutex>(path, fd);  // closes fd on every early return
  GuardLock guard(fd);
  if (!guard.Held()) {
    error = Win32FromErrnoForMutex(guard.Error());
    return nullptr;
  }
  int lockError = 0;
  existed = LockedByOthers(fd, kExistsByte, lockError);
  if (lockError != 0) {
    error = Win32FromErrnoForMutex(lockError);
    return nullptr;
  }
  if (!existed && !create) {
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (const int e = LockRange(fd, F_RDLCK, kExistsByte, nullptr); e != 0) {
    error = Win32FromErrnoForMutex(e);
    return nullptr;
  }
  // A mutex made anew starts unowned, whatever its file kept from an earlier life.
  if (!existed)
    WriteOwnedMark(fd, false);
  LockFileMutex* raw = object.get();
  objects.emplace(std::move(path), std::move(object));
  return raw;
}

void MutexObject::Drop(MutexObject* object) noexcept {
  if (object == nullptr)
    return;
  auto* mutex = static_cast<LockFileMutex*>(object);
  std::lock_guard registryGuard(RegistryLock());
  if (--mutex->m_handles == 0)
    Registry().erase(mutex->m_path);  // the destructor closes the file under the same lock
}

LockFileMutex::~LockFileMutex() {
  ::close(m_fd);
}

LockFileMutex::TakeResult LockFileMutex::TryTake(int& error) {
  bool busy = false;
  if (const int e = LockRange(m_fd, F_WRLCK, kOwnerByte, &busy); e != 0) {
    error = Win32FromErrnoForMutex(e);
    return TakeResult::Failed;
  }
  if (busy)
    return TakeResult::Busy;
  const bool abandoned = ReadOwnedMark(m_fd);
  WriteOwnedMark(m_fd, true);
  return abandoned ? TakeResult::TakenAbandoned : TakeResult::Taken;
}

WaitResult LockFileMutex::WaitOn(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper, int& error) {
  error = 0;
  const std::thread::id self = std::this_thread::get_id();
  const uint32_t start = clock.TickCount();
  for (;;) {
    {
      std::lock_guard guard(m_ownerLock);
      if (m_recursion > 0 && m_owner == self) {
        if (m_recursion == UINT32_MAX) {
          error = ERROR_NOT_ENOUGH_MEMORY;
          return WaitResult::WAIT_FAILED;
        }
        ++m_recursion;
        return WaitResult::WAIT_OBJECT_0;
      }
      if (m_recursion == 0) {
        switch (TryTake(error)) {
          case TakeResult::Taken:
            m_owner = self;
            m_recursion = 1;
            return WaitResult::WAIT_OBJECT_0;
          case TakeResult::TakenAbandoned:
            m_owner = self;
            m_recursion = 1;
            return WaitResult::WAIT_ABANDONED;
          case TakeResult::Failed:
            return WaitResult::WAIT_FAILED;
          case TakeResult::Busy:
            break;
        }
      }
    }
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != INFINITE_WAIT && elapsed >= timeoutMs)
      return WaitResult::WAIT_TIMEOUT;
    const uint32_t left = timeoutMs == INFINITE_WAIT ? kPollMs : timeoutMs - elapsed;
    sleeper.SleepMs(std::min(kPollMs, left));
  }
}

bool LockFileMutex::ReleaseOne(int& error) {
  std::lock_guard guard(m_ownerLock);
  if (m_recursion == 0 || m_owner != std::this_thread::get_id()) {
    error = ERROR_NOT_OWNER;
    return false;
  }
  error = 0;
  if (--m_recursion == 0) {
    WriteOwnedMark(m_fd, false);
    LockRange(m_fd, F_UNLCK, kOwnerByte, nullptr);
    m_owner = std::thread::id();
  }
  return true;
}

WaitResult MutexObject::Wait(uint32_t timeoutMs, Clock* clock, Sleeper* sleeper, int& error) {
  return static_cast<LockFileMutex*>(this)->WaitOn(
      timeoutMs, clock != nullptr ? *clock : DefaultSystemClock(),
      sleeper != nullptr ? *sleeper : DefaultSystemSleeper(), error);
}

bool MutexObject::Release(int& error) {
  return static_cast<LockFileMutex*>(this)->ReleaseOne(error);
}

}  // namespace orvyn::platform
