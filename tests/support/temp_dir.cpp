/*
 * Gives a test a fresh directory under the system temp folder as its current folder, then on
 * destruction restores the previous folder and deletes the directory with its contents.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace qbtest {

TempDir::TempDir() {
  previous_ = std::filesystem::current_path().string();
  std::string tmpl = (std::filesystem::temp_directory_path() / "qbtest-XXXXXX").string();
  // mkdtemp writes the new name over the XXXXXX inside tmpl itself.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qbtest
