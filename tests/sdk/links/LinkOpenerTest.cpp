/*
 * Checks which addresses may be opened and how an accepted one reaches the handler program. The
 * address rules are tested directly through RefusalReason and again through the recording opener.
 * The Xdg tests start a small shell script as a real child process; it writes its arguments to a
 * file that the test then waits for. Comparing that file with the address shows that nothing was
 * split, expanded or run on the way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "tests/support/sdk/links/RecordingLinkOpener.h"
#include "sdk/links/XdgLinkOpener.h"
#include "tests/engine/prefs/TempDir.h"

namespace wc::links {
namespace {

using namespace std::chrono_literals;

TEST(LinkOpenerTest, OnlyWebAddressesWithAHostMayBeOpened) {
  struct Case {
    std::string url;
    bool ok;
  };
  const Case cases[] = {
      {"https://www.instagram.com/wendlecove/", true},
      {"http://example.com", true},
      {"HTTPS://Example.com/a?b=c#d", true},
      {"https://user@example.com:8443/x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://:80/", false},
      {"", false},
      {" https://example.com", false},
      {"-https://example.com", false},
      {"https://example.com/\nrm -rf ~", false},
      {std::string("https://exa\0mple.com", 20), false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  // An empty reason means the address may be opened.
  for (const Case& c : cases) EXPECT_EQ(RefusalReason(c.url).empty(), c.ok) << c.url;
}

TEST(LinkOpenerTest, TheRecordingOpenerRefusesWhatTheRealOneRefuses) {
  LogCapture log;
  RecordingLinkOpener opener;
  EXPECT_FALSE(opener.OpenURL("file:///home/player/.ssh/id_rsa"));
  EXPECT_TRUE(opener.OpenURL("https://play.example.com/store/apps/details?id=a.b"));
  EXPECT_THAT(opener.opened, ::testing::ElementsAre("https://play.example.com/store/apps/details?id=a.b"));
  // attempted counts the refused address as well, while opened holds just the accepted one.
  EXPECT_EQ(opener.attempted.size(), 2u);
  EXPECT_TRUE(log.Contains(
      "Refused to open \"file:///home/player/.ssh/id_rsa\": only http and https addresses are opened."));
}

class XdgLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stands in for xdg-open: writes its argument count and each argument, then renames the file into place
    // so a reader never sees half of it.
    handler = dir.path() / "fake-xdg-open";
    // The stream is a temporary, so the script is closed before anything runs it; Linux refuses to
    // execute a file that is still open for writing.
    std::ofstream(handler) << "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/args\"\n"
                              "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > "
                              "\"$out.tmp\"\n"
                              "mv \"$out.tmp\" \"$out\"\n";
    // The new file needs the execute permission before it can be started as a program.
    std::filesystem::permissions(handler, std::filesystem::perms::owner_all);
  }
  // What the handler was given; empty when it never ran within the bound.
  std::string ArgsWritten() {
    // The handler is a separate process that may finish after OpenURL returns, so its file is
    // polled for up to 10 s.
    auto file = dir.path() / "args";
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      if (std::filesystem::exists(file)) {
        std::ostringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
      }
      std::this_thread::sleep_for(5ms);
    }
    return {};
  }

  prefs::testing::TempDir dir;
  std::filesystem::path handler;
  LogCapture log;
};

TEST_F(XdgLinkOpenerTest, AnAddressWithShellMetacharactersIsOneArgumentUnchanged) {
  const std::string url = "https://example.com/a;b|c&d$(touch pwned)`id`'q'\"dq\" *?x=1&y=$HOME <>";
  XdgLinkOpener opener(handler.string());
  ASSERT_TRUE(opener.OpenURL(url));
  // The leading 1 is the argument count: the spaces in the address did not split it, and the
  // brackets show that both ends are intact.
  EXPECT_EQ(ArgsWritten(), "1\n[" + url + "]\n");
  // Had a shell run the touch, the file would appear in its working directory, so both the
  // temporary folder and the test's own directory are checked.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(XdgLinkOpenerTest, AFileAddressIsRefusedAndNothingIsStarted) {
  XdgLinkOpener opener(handler.string());
  EXPECT_FALSE(opener.OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(log.ContainsSubstring("Refused to open \"file:///etc/passwd\""));
  // The refusal started nothing: the only run the handler records is this one.
  EXPECT_TRUE(opener.OpenURL("https://example.com"));
  EXPECT_EQ(ArgsWritten(), "1\n[https://example.com]\n");
}

TEST_F(XdgLinkOpenerTest, AMissingHandlerIsAWarning) {
  XdgLinkOpener opener((dir.path() / "no-such-program").string());
  EXPECT_FALSE(opener.OpenURL("https://example.com"));
  EXPECT_TRUE(log.ContainsSubstring("cannot be started"));
  // A bare name without a slash takes the other route, a search through PATH, and must fail in the
  // same way.
  XdgLinkOpener notInPath("wc-no-such-program-anywhere");
  EXPECT_FALSE(notInPath.OpenURL("https://example.com"));
}

}  // namespace
}  // namespace wc::links
