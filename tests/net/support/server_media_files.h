// Small file helpers of the media and download tests.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tsrv {

inline std::vector<unsigned char> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

inline std::string file_content(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// True also for a dangling symbolic link.
inline bool path_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace tsrv
