#pragma once
// The built game as a child process, started the way a player's shell would start it: its own data folder,
// no user settings file, stdout and stderr kept in files. The reliability tests and tools drive it headless.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wc::reliability {

// The `wendlecove` binary of this build.
std::filesystem::path GameBinary();

// The command line of a headless autoplay run; `sets` become --set KEY=VALUE.
struct GameRun {
  explicit GameRun(std::filesystem::path data, std::filesystem::path trace = {}, int levelCount = 3)
      : dataDir(std::move(data)), traceFile(std::move(trace)), levels(levelCount) {}
  std::filesystem::path dataDir;
  std::filesystem::path traceFile;  // empty: no trace
  int levels = 3;
  std::string bot = "aim";
  std::uint32_t seed = 7;
  std::vector<std::pair<std::string, std::string>> sets;
  std::vector<std::string> Arguments() const;
};

struct ProcessResult {
  int exitCode = -1;    // when it exited
  int signal = 0;       // when a signal ended it
  bool timedOut = false;  // killed by Wait() after the limit
  std::string out;      // everything it wrote to stdout
  std::string err;      // and to stderr
  bool Exited(int code) const { return !timedOut && signal == 0 && exitCode == code; }
  std::string Describe() const;
};

class GameProcess {
 public:
  // Starts the binary with `arguments`; its stdout and stderr go to files in `outputDir`.
  GameProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputDir);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // Waits for the end; past `limit` the process is killed and the result says it timed out.
  ProcessResult Wait(std::chrono::milliseconds limit);
  // SIGKILL now, then the result of the killed process.
  ProcessResult Kill();
  // The process's resident memory in kilobytes, from /proc; nothing once it is gone.
  std::optional<long> ResidentKilobytes() const;

 private:
  ProcessResult Collect(int status);

  pid_t pid_ = -1;
  bool reaped_ = false;
  ProcessResult result_;  // once reaped
  std::filesystem::path outFile_, errFile_;
};

// Runs one game to its end (or `limit`) and returns what it did.
ProcessResult RunGameProcess(const GameRun& run, const std::filesystem::path& outputDir,
                             std::chrono::milliseconds limit = std::chrono::seconds(60));

// A fresh, empty folder below the system temp folder, named after `label`.
std::filesystem::path FreshFolder(const std::string& label);
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace wc::reliability
