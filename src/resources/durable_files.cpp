// Durable-write helpers over POSIX file descriptors.
#include "resources/durable_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace vyr {

void SyncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace vyr
