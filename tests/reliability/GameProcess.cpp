/*
 * Starts the game binary as a child with its output redirected to files, and turns the way it
 * ended into a ProcessResult. Running, Wait and Kill each ask the kernel for the child's status
 * and hand it to Collect, which sets reaped_ and fills result_. From then on they answer from that
 * stored state and leave the process id alone. The destructor kills and reaps a child that nobody
 * collected, so no run outlives its GameProcess.
 */
#include "tests/reliability/GameProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#ifndef WC_GAME_BINARY
#error "WC_GAME_BINARY must name the built wendlecove binary"
#endif

extern char** environ;

namespace wc::reliability {
namespace fs = std::filesystem;

fs::path GameBinary() { return WC_GAME_BINARY; }

std::vector<std::string> GameRun::Arguments() const {
  std::vector<std::string> args = {"--headless",        "--autoplay", std::to_string(levels),
                                   "--bot",             bot,          "--seed",
                                   std::to_string(seed), "--data-dir", dataDir.string(),
                                   "--set",             "notifications.desktop=false"};
  if (!traceFile.empty()) {
    args.push_back("--trace");
    args.push_back(traceFile.string());
  }
  for (const auto& [key, value] : sets) {
    args.push_back("--set");
    args.push_back(key + "=" + value);
  }
  return args;
}

std::string ProcessResult::Describe() const {
  // The time-out is tested first because Wait ends a late process with SIGKILL, so such a result
  // has a signal set as well.
  std::string what = timedOut ? "timed out" : signal ? "killed by signal " + std::to_string(signal)
                                                     : "exit code " + std::to_string(exitCode);
  // Only the last 2000 bytes are kept: of 5000 bytes of stderr, the text from byte 3000 on follows
  // the dots.
  std::string tail = err.size() > 2000 ? "..." + err.substr(err.size() - 2000) : err;
  return what + "; stderr:\n" + tail;
}

GameProcess::GameProcess(const std::vector<std::string>& arguments, const fs::path& outputDir) {
  fs::create_directories(outputDir);
  outFile_ = outputDir / "stdout.txt";
  errFile_ = outputDir / "stderr.txt";
  const std::string binary = GameBinary().string();

  std::vector<std::string> argStrings = {binary};
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into argStrings, so that vector must stay unchanged until posix_spawn has
  // returned. The same holds for envp and envStrings below.
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The player's own settings file must not reach the run, nor a desktop that could show notifications.
  std::vector<std::string> envStrings;
  // 16 and 11 are the lengths of the two prefixes. The inherited XDG_CONFIG_HOME has to go before
  // the new one is appended, or the child would find two entries for one name.
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) == 0 || std::strncmp(*e, "WENDLECOVE_", 11) == 0) continue;
    envStrings.emplace_back(*e);
  }
  envStrings.push_back("XDG_CONFIG_HOME=" + (outputDir / "config").string());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Files, unlike pipes, cannot fill up and block a child whose parent is not reading. O_TRUNC
  // empties what an earlier run left in the same outputDir.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int rc = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so the message is made from rc and not from
  // errno.
  if (rc != 0) throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));
}

GameProcess::~GameProcess() {
  // Once reaped, the id may belong to an unrelated process, so it must not be signalled any more.
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

bool GameProcess::Running() {
  if (reaped_) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. When the child has ended, the same
  // call reaps it, so its status must go to Collect now; it cannot be fetched again.
  return waitpid(pid_, &status, WNOHANG) == 0 ? true : (Collect(status), false);
}

ProcessResult GameProcess::Collect(int status) {
  reaped_ = true;
  // A normal exit leaves signal at 0, and a death by signal leaves exitCode at -1.
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  result_.out = ReadFileBytes(outFile_);
  result_.err = ReadFileBytes(errFile_);
  return result_;
}

ProcessResult GameProcess::Wait(std::chrono::milliseconds limit) {
  if (reaped_) return result_;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // The status is asked for before the clock is checked, so even a limit of zero collects a
    // child that has already ended.
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) return Collect(status);
    if (std::chrono::steady_clock::now() > end) {
      ProcessResult result = Kill();
      result.timedOut = true;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

ProcessResult GameProcess::Kill() {
  if (reaped_) return result_;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // This wait blocks until the child is gone. If the child ended by itself just before the signal,
  // the status shows its own exit, which callers can tell by comparing signal with SIGKILL.
  waitpid(pid_, &status, 0);
  return Collect(status);
}

std::optional<long> GameProcess::ResidentKilobytes() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);) {
    // For "VmRSS:  12345 kB" the text after the colon goes to stol, which skips the blanks and
    // stops at the unit, giving 12345. A process that has ended but is not yet reaped has no such
    // line.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return std::nullopt;
}

ProcessResult RunGameProcess(const GameRun& run, const fs::path& outputDir, std::chrono::milliseconds limit) {
  GameProcess game(run.Arguments(), outputDir);
  return game.Wait(limit);
}

fs::path FreshFolder(const std::string& label) {
  std::string pattern = (fs::temp_directory_path() / ("wc-reliability-" + label + "-XXXXXX")).string();
  // mkdtemp replaces the six X in place, so pattern holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

std::string ReadFileBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace wc::reliability
