/*
 * Manages the folder of kept traces: it makes the folder private to the user, gives each run a
 * file whose name no other run holds, moves that file to its kept name, prunes the oldest kept
 * files and points last-update.trace at the newest finished update. File names are parsed back
 * into RunName, whose ordering drives both pruning and MakeLast's "newer" check. A run counts as
 * gone only when kill(pid, 0) reports ESRCH. RemoveOldest and MakeLast hold an exclusive flock on
 * the folder, so runs ending at the same time take turns.
 */
#include "trace/trace_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <tuple>
#include <vector>

namespace Drovik::TraceFiles {
namespace {

const char kRunning[] = "running-";
const char kUpdate[] = "update-";
const char kSuffix[] = ".trace";
const char kLast[] = "last-update.trace";

// A run's file name, in the order of age: start, then process, then the
// process's own count.
struct RunName {
  std::string start;  // empty for a running file
  long pid = 0;
  long count = 1;
  // start compares as text first, so a fixed-width stamp like the header's "20261216T231500Z"
  // orders by time. Running files all have an empty start, so they sort by pid alone.
  bool operator<(const RunName& other) const {
    return std::tie(start, pid, count) < std::tie(other.start, other.pid, other.count);
  }
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Digits at text[at], read into number; false without any.
bool Number(const std::string& text, size_t& at, long& number) {
  const size_t first = at;
  number = 0;
  // Reads at most 12 digits, which keeps number well inside a long. A 13th digit is left unread,
  // so the suffix check that follows rejects the name.
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 12) {
    number = number * 10 + (text[at++] - '0');
  }
  return at > first;
}

//   <prefix>[<start>-]<pid>[-<count>].trace
std::optional<RunName> ParseRunName(const std::string& name, const std::string& prefix,
                                    bool withStart) {
  if (!StartsWith(name, prefix)) return std::nullopt;
  RunName run;
  size_t at = prefix.size();
  if (withStart) {
    // start runs up to the first dash after the prefix. For example,
    // "update-20261216T231500Z-4711-2.trace" parses as start "20261216T231500Z", pid 4711 and
    // count 2.
    const size_t dash = name.find('-', at);
    if (dash == std::string::npos) return std::nullopt;
    run.start = name.substr(at, dash - at);
    at = dash + 1;
  }
  if (!Number(name, at, run.pid)) return std::nullopt;
  // A dash must be followed by digits. Without a dash, count keeps its default of 1.
  if (at < name.size() && name[at] == '-' && !Number(name, ++at, run.count)) return std::nullopt;
  // Whatever follows the numbers must be exactly ".trace", so names with trailing text are
  // rejected.
  if (name.compare(at, std::string::npos, kSuffix) != 0) return std::nullopt;
  return run;
}

std::string RunFileName(const std::string& prefix, const std::string& start, long count) {
  // The pid is always this process's own. A count of 1 adds no suffix, so the first name tried is
  // "<prefix><pid>.trace".
  std::string name = prefix + (start.empty() ? "" : start + "-") + std::to_string(getpid());
  if (count > 1) name += "-" + std::to_string(count);
  return name + kSuffix;
}

// A pid that no process has now; one we may not signal is still running.
bool Gone(long pid) {
  // Signal 0 only checks whether the process exists. EPERM means it exists, so that case is not
  // gone. A pid of 0 or below is never treated as gone.
  return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  return names;
}

// Runs that end at once take turns at the folder's shared files.
class CFolderLock {
 public:
  explicit CFolderLock(const std::string& folder)
      : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // The lock lasts until the destructor closes fd_. If the folder cannot be opened, the caller
    // goes on without the lock.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~CFolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;

 private:
  const int fd_;
};

std::string LastTarget(const std::string& folder) {
  char target[512];
  // readlink does not terminate the string, so its size is used instead. A missing file, or a copy
  // rather than a link, yields an empty string.
  const ssize_t size = readlink((folder + "/" + kLast).c_str(), target, sizeof target - 1);
  return size > 0 ? std::string(target, static_cast<size_t>(size)) : std::string();
}

// Not the toolkit's Mkdir: runs starting at once race to make the folder,
// and the toolkit takes the loser's EEXIST for a failure, with an error box.
bool MakeFolder(const std::string& folder) {
  // On ENOENT, the parent is made recursively and the mkdir is tried once more. The recursion
  // stops at the root or at a name that has no slash.
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const size_t slash = folder.find_last_of('/');
  return slash != std::string::npos && slash > 0 && MakeFolder(folder.substr(0, slash)) &&
         (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

bool CopyFile(const std::string& from, const std::string& to) {
  // The file is made here with mode 0600, so the stream opens an existing file instead of creating
  // one under the umask's mode.
  const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out << in.rdbuf()) && static_cast<bool>(out.flush());
}

}  // namespace

bool Prepare(const std::string& folder) {
  struct stat info;
  if (!MakeFolder(folder) || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return false;
  }
  // Only the owner may chmod. A folder owned by someone else is left as it is and still counts as
  // prepared.
  if (info.st_uid == geteuid() && (info.st_mode & 0077) != 0) chmod(folder.c_str(), 0700);
  return true;
}

void RemoveStale(const std::string& folder) {
  for (const std::string& name : Names(folder)) {
    const std::optional<RunName> run = ParseRunName(name, kRunning, false);
    if (run && Gone(run->pid)) std::remove((folder + "/" + name).c_str());
  }
}

std::string CreateRunFile(const std::string& folder) {
  // O_EXCL makes the name this run's alone. EEXIST moves on to the next count, and any other error
  // stops the search.
  for (long count = 1; count < 1000; ++count) {
    const std::string path = folder + "/" + RunFileName(kRunning, "", count);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The mode given to open is masked by the umask, so fchmod sets it again.
      fchmod(fd, 0600);  // whatever the umask
      close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// A link, then the old name's removal: a name another run took meanwhile is
// never replaced.
std::string KeepRunFile(const std::string& path, const std::string& folder,
                        const std::string& start) {
  for (long count = 1; count < 1000; ++count) {
    const std::string kept = folder + "/" + RunFileName(kUpdate, start, count);
    // link fails with EEXIST rather than overwrite, so the old name is removed only after the new
    // name is held.
    if (link(path.c_str(), kept.c_str()) == 0) {
      unlink(path.c_str());
      return kept;
    }
    if (errno == EEXIST) continue;
    // A folder on a file system without hard links.
    if (access(kept.c_str(), F_OK) != 0 && std::rename(path.c_str(), kept.c_str()) == 0) {
      return kept;
    }
    break;
  }
  return {};
}

void RemoveOldest(const std::string& folder) {
  const CFolderLock lock(folder);
  std::vector<std::pair<RunName, std::string>> runs;
  for (const std::string& name : Names(folder)) {
    if (const auto run = ParseRunName(name, kUpdate, true)) runs.emplace_back(*run, name);
  }
  if (runs.size() <= kKept) return;
  std::sort(runs.begin(), runs.end());
  const std::string last = LastTarget(folder);
  // Only the first size minus kKept entries are candidates. For example, with 13 runs the three
  // oldest are considered. Live runs and the link's target are skipped, so more than kKept files
  // may stay.
  for (size_t i = 0; i + kKept < runs.size(); ++i) {
    const auto& [run, name] = runs[i];
    if (Gone(run.pid) && name != last) std::remove((folder + "/" + name).c_str());
  }
}

void MakeLast(const std::string& folder, const std::string& file) {
  const CFolderLock lock(folder);
  const std::optional<RunName> ours = ParseRunName(file, kUpdate, true);
  const std::string current = LastTarget(folder);
  const std::optional<RunName> named = ParseRunName(current, kUpdate, true);
  // The link stays when it names a newer update whose file still exists. If either name fails to
  // parse, the link is replaced.
  if (ours && named && *ours < *named && access((folder + "/" + current).c_str(), F_OK) == 0) {
    return;
  }
  const std::string temporary = folder + "/.last-update-" + std::to_string(getpid());
  std::remove(temporary.c_str());
  // symlink stores the bare file name, so the link resolves within the folder. When symlink fails,
  // a copy is made instead.
  if (symlink(file.c_str(), temporary.c_str()) != 0 && !CopyFile(folder + "/" + file, temporary)) {
    std::remove(temporary.c_str());
    return;
  }
  // rename replaces last-update.trace in one step, so a reader sees either the old target or the
  // new one.
  if (std::rename(temporary.c_str(), (folder + "/" + kLast).c_str()) != 0) {
    std::remove(temporary.c_str());
  }
}

}  // namespace Drovik::TraceFiles
