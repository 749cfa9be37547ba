#pragma once
// Shared by the libFuzzer targets: a scratch folder that lives as long as the process, and checks of
// the properties a target promises, which end the run the way a sanitizer finding does.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace fuzz_support {

// A fresh folder for stores and databases. On tmpfs when there is one, so the durable commits the
// stores insist on cost nothing and a run is not limited by the disk.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "quib-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("fuzz scratch folder");
      std::abort();
    }
    folder = pattern;
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return folder; }

  // Empties the folder between inputs, so no input sees what an earlier one left.
  void clear() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::filesystem::remove_all(entry.path(), error);
    }
  }

 private:
  std::filesystem::path folder;
};

// A broken promise is a finding like any crash: say which one, then abort so libFuzzer keeps the input.
inline void require(bool holds, const char* promise) {
  if (holds) return;
  // Through the sanitizers' own channel, which stays open when libFuzzer closes stderr.
  __sanitizer_report_error_summary((std::string("fuzz check failed: ") + promise).c_str());
  std::abort();
}

}  // namespace fuzz_support
