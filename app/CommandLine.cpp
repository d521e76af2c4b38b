// The desktop's command line (CLI11): the play options and the save-data commands.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <iostream>
#include <limits>

#include "app/LaunchArguments.h"
#include "app/PrefsCommand.h"
#include "engine/codec/PrefsCodecCli.h"
#include "engine/core/Log.h"
#include "game/foundation/ProjectConstants.h"
#include "sdk/analytics/OutboxAnalyticsService.h"
#include "sdk/notifications/PauseSchedule.h"

namespace wc::app {
namespace {

// CLI11's own number checks print the range's upper end in full (a 300-digit double).
CLI::Validator AtLeast(int least, const std::string& what) {
  // A CLI11 validator answers with an empty string to accept the text and with a message to refuse
  // it. Text that is no number, or too big for a long long, makes stoll throw; the empty catch
  // lets it fall through to the same message as a number out of range.
  return CLI::Validator(
      [least, what](std::string& text) -> std::string {
        try {
          // stoll stops quietly at the first character it cannot use, so the count of characters
          // read must match the length: "12x" reads 12 with used at 2 of 3 and is refused.
          std::size_t used = 0;
          long long value = std::stoll(text, &used);
          // The upper limit is that of int, though the number is read as a long long: 3000000000
          // parses but is refused here.
          if (used == text.size() && value >= least && value <= std::numeric_limits<int>::max()) return {};
        } catch (const std::exception&) {
        }
        return text + " is not " + what + " (a whole number, " + std::to_string(least) + " or more)";
      },
      "N>=" + std::to_string(least), "AtLeast");
}

std::string VersionText() {
  return std::string(wc::PlayerSettingsValue::PRODUCT_NAME) + " " + wc::PlayerSettingsValue::BUNDLE_VERSION;
}

}  // namespace

// Returns an exit code when the process should end here (help, version, a refused argument or a
// finished subcommand), and nullopt when the caller should go on with the filled arguments. The
// options are bound to variables by reference, so they hold what was given only after cli.parse;
// the checks that involve several options or the file system follow it.
std::optional<int> ReadLaunchArguments(int argc, char** argv, LaunchArguments& arguments) {
  RunOptions& options = arguments.options;
  CLI::App cli{VersionText() + ": serve each customer the fish they ask for.", "wendlecove"};
  cli.set_version_flag("--version", VersionText());
  std::string dataDir, configFile, traceFile, screenshotDir;
  cli.add_flag("--headless", options.headless, "run without a window or GL, on a virtual clock");
  cli.add_flag("--fullscreen", options.fullscreen, "open the window full screen");
  // GameSession takes a negative count as no limit. With 0 the run starts and loads its scene, but
  // ends before its first engine frame.
  cli.add_option("--frames", options.frames,
                 "stop after N frames (without it, or --autoplay, a headless run goes on until Ctrl-C)")
      ->check(AtLeast(0, "a number of frames"));
  cli.add_option("--scene", options.scene, "start in the scene NAME");
  cli.add_option("--data-dir", dataDir, "folder of the save data (default $XDG_DATA_HOME/wendlecove)");
  cli.add_option("--config", configFile, "settings file (default $XDG_CONFIG_HOME/wendlecove/config.toml)");
  cli.add_option("--set", arguments.sets, "set a setting, KEY=VALUE (repeatable)");
  cli.add_option("--trace", traceFile, "write JSON lines of what the run did to FILE");
  cli.add_option("--screenshot", screenshotDir, "write a PNG of the first frame of every scene to DIR");
  // The delimiter splits one argument into several values, so 1.5,4,9 gives three times, and the
  // check looks at each of them.
  cli.add_option("--screenshot-at", options.screenshotAt,
                 "with --screenshot: also a PNG at each of these game seconds (1.5,4,9)")
      ->delimiter(',')
      ->check(CLI::NonNegativeNumber);
  std::string seedText;
  cli.add_option("--autoplay", options.autoplayLevels, "let the bot play N levels, then print a summary line and quit")
      ->check(AtLeast(1, "a number of levels"));
  // GameSession uses the result of ParseBotStrategy without testing it, so a name added to this
  // list must also be one that function knows.
  cli.add_option("--bot", options.botStrategy, "how the bot plays: aim, random, miss or follow (aim after taking "
                 "the follow reward)")
      ->check(CLI::IsMember({"aim", "random", "miss", "follow"}));
  cli.add_option("--bot-present", options.botPresent, "what the bot takes when a present is offered: open or double")
      ->check(CLI::IsMember({"open", "double"}));
  // As text: the setting checks it, so --seed and --set refuse the same values with the same message.
  cli.add_option("--seed", seedText, "seed of the game's random source (the same as --set engine.random_seed=S)");
  cli.add_flag("--list-settings", arguments.listSettings, "print every setting with its default and meaning, then exit");
  // Below zero stands for not given, as game seconds start at 0.
  double pauseAt = -1, resumeAt = -1;
  cli.add_option("--pause-at", pauseAt, "go to the background at this game second, as leaving the app would");
  cli.add_option("--resume-at", resumeAt, "come back at this game second");

  std::vector<std::string> prefsArgs;
  auto* prefsCmd = cli.add_subcommand("prefs", "read and change the save data: list, get KEY, set KEY VALUE, delete KEY");
  // One to three words: list alone is one, get KEY is two and set KEY VALUE is three. Whether the
  // count suits the command is not checked here.
  prefsCmd->add_option("args", prefsArgs, "the prefs command and its arguments")->expected(1, 3);

  auto* eventsCmd = cli.add_subcommand("events", "print the analytics events waiting in the local outbox");
  auto* codecCmd = cli.add_subcommand("prefs-codec",
                                      "stored lists and dictionaries: encode --type T, decode --type T, dump");
  // Parsing stops at the first word this subcommand does not know and leaves the rest in
  // remaining(), so --type reaches the codec instead of being refused as an unknown option. Play
  // options therefore go before prefs-codec.
  codecCmd->prefix_command();
  // The play options (--data-dir above all) may stand after a subcommand too.
  prefsCmd->fallthrough();
  eventsCmd->fallthrough();
  cli.footer("Save-data commands: wendlecove [--data-dir DIR] prefs list|get KEY|set KEY VALUE|delete KEY, "
             "wendlecove events, wendlecove prefs-codec encode|decode --type T|dump (reads standard input).");

  try {
    // CLI11 reports help and version by throwing too, and both types derive from ParseError. Their
    // handlers have to stand first, or a plain --help would be printed as an error and end with 2.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "wendlecove: " << e.what() << " (see --help)\n";
    return 2;
  }
  // Given on the command line, even empty, is given: an empty folder or file name is refused, never taken
  // for the default.
  if (cli.count("--data-dir")) options.dataDir = dataDir;
  if (cli.count("--config")) {
    // Checked before it is stored, so options.configFile is set here only to an existing regular
    // file.
    if (auto problem = CheckConfigFile(configFile)) {
      std::cerr << "wendlecove: --config: " << *problem << "\n";
      return 2;
    }
    options.configFile = configFile;
  }
  // Also fills in the default folder, so from here on options.dataDir has a value and the
  // ResolveDataDir calls below return it unchanged. It runs for the subcommands too: a folder it
  // refuses stops them as well.
  if (auto problem = SettleDataDir(options)) {
    std::cerr << "wendlecove: " << *problem << "\n";
    return 2;
  }
  if (!traceFile.empty()) options.traceFile = traceFile;
  if (!screenshotDir.empty()) options.screenshotDir = screenshotDir;
  if (!options.screenshotAt.empty() && !options.screenshotDir) {
    std::cerr << "wendlecove: --screenshot-at needs --screenshot DIR (the folder the pictures go to)\n";
    return 2;
  }
  // The count lets a negative time that was really typed, such as --pause-at -3, reach
  // PauseSchedule::Check instead of passing for the unset -1.
  if (pauseAt >= 0 || cli.count("--pause-at")) options.pauseAt = pauseAt;
  if (resumeAt >= 0 || cli.count("--resume-at")) options.resumeAt = resumeAt;
  if (auto problem = notifications::PauseSchedule::Check(options.pauseAt, options.resumeAt)) {
    std::cerr << "wendlecove: " << *problem << "\n";
    return 2;
  }

  // A subcommand tests true when it was on the command line. The console log is switched off
  // first, in this and the next two branches, to keep log lines out of the command's own output.
  if (*prefsCmd) {
    Log::SetConsoleEnabled(false);
    return RunPrefsCommand(ResolveDataDir(options.dataDir), prefsArgs, std::cout, std::cerr);
  }

  if (*eventsCmd) {
    Log::SetConsoleEnabled(false);
    return sdk::PrintAnalyticsOutbox(ResolveDataDir(options.dataDir), std::cout, std::cerr);
  }
  if (*codecCmd) {
    Log::SetConsoleEnabled(false);
    // Typed at a terminal, the command would otherwise seem to hang.
    if (isatty(STDIN_FILENO))
      std::cerr << "wendlecove prefs-codec: reading the text from standard input (end it with Ctrl-D)\n";
    return codec::RunPrefsCodecCommand(codecCmd->remaining(), std::cin, std::cout, std::cerr);
  }

  // Decided by the count, not by the text, so an empty seed is also handed on for the setting to
  // judge.
  if (cli.count("--seed")) arguments.seed = seedText;
  return std::nullopt;
}

}  // namespace wc::app
