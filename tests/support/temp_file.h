/*
 * mkstemp picks a unique name under /tmp, and the constructor closes the descriptor once the bytes
 * are written, so a test opens the file by path.
 */
#pragma once

// A temporary file with given bytes, removed when the object goes.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zudiro_test {

struct TempFile {
  std::string path;
  explicit TempFile(const std::string& bytes) {
    char name[] = "/tmp/zudiro_test_XXXXXX";
    int fd = ::mkstemp(name);
    path = name;
    if (fd >= 0) {
      std::size_t at = 0;
      while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  }
  ~TempFile() { std::remove(path.c_str()); }
  // A copy would remove the same path while the other object still uses it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
};

}  // namespace zudiro_test
