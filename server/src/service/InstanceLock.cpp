#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RankingStore.h"

namespace ranking {

InstanceLock::InstanceLock(const std::string& path) {
  // The database file itself: SQLite's own locks are of another kind (fcntl) and do not meet this
  // one. An empty new file is an empty database to SQLite.
  descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) throw StoreError(path + ": " + std::strerror(errno));
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(descriptor);
    if (error == EWOULDBLOCK) {
      throw StoreError("another ranking-server already serves " + path +
                       "; one process per SQLite file (several instances need PostgreSQL and --redis)");
    }
    throw StoreError(path + ": cannot lock: " + std::strerror(error));
  }
}

InstanceLock::~InstanceLock() { close(descriptor); }

}  // namespace ranking
