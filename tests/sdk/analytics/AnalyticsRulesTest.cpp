// The event rules, checked before any service sees an event.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "tests/support/sdk/analytics/ScriptedAnalyticsService.h"
#include "tests/sdk/remote_config/TempFolder.h"

namespace wc::sdk {
namespace {

// Checks the rules for event names and parameters at two levels. Two tables call
// CheckAnalyticsEvent directly, which answers nullopt for an event that passes and the text of the
// broken rule otherwise. The last test sends a bad and a good event through a scripted service,
// then looks at what the service, the log and the trace file each received. The generated
// parameters p0, p1 and so on are distinct and valid, so only their count can break a rule.
std::vector<Parameter> Many(int count) {
  std::vector<Parameter> parameters;
  for (int i = 0; i < count; ++i) parameters.push_back({"p" + std::to_string(i), "v"});
  return parameters;
}

// Several cases sit exactly on a limit: 40 characters for names, 25 parameters, 100 characters for
// a value. The three-byte text is 300 bytes long and must still pass, so length counts characters,
// not bytes.
TEST(AnalyticsRules, EventsThatKeepTheRulesPass) {
  struct Case {
    std::string name;
    std::vector<Parameter> parameters;
  } cases[] = {
      {"level_end", {{"level", "5"}}},
      {"a", {}},
      {std::string(40, 'x'), {}},
      {"inst_times_10", Many(25)},
      {"e", {{std::string(40, 'p'), std::string(100, 'v')}}},
      // 100 characters of three bytes each.
      {"e", {{"text", [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xe3\x81\x82"; return s; }()}}},
      {"e", {{"empty", ""}}},
  };
  for (auto& c : cases) EXPECT_EQ(CheckAnalyticsEvent(c.name, c.parameters), std::nullopt) << c.name;
}

// The length and count cases go one past a limit: 41, 26 and 101. The last four values are
// malformed UTF-8 in different ways: an impossible byte, a sequence cut short, an overlong form
// and a surrogate.
TEST(AnalyticsRules, EachBrokenRuleIsNamed) {
  struct Case {
    std::string name;
    std::vector<Parameter> parameters;
    std::string rule;
  } cases[] = {
      {"", {}, "the event name must be 1 to 40 characters long"},
      {std::string(41, 'x'), {}, "the event name must be 1 to 40 characters long"},
      {"5th_level", {}, "the event name must begin with a letter"},
      {"_level", {}, "the event name must begin with a letter"},
      {"level-end", {}, "the event name may hold only letters, digits and underscores"},
      {"l\xc3\xa9vel", {}, "the event name may hold only letters, digits and underscores"},
      {"e", Many(26), "an event may carry at most 25 parameters, not 26"},
      {"e", {{"9lives", "v"}}, "the parameter name \"9lives\" must begin with a letter"},
      {"e", {{"", "v"}}, "the parameter name \"\" must be 1 to 40 characters long"},
      {"e", {{"text", std::string(101, 'v')}}, "the value of parameter \"text\" is longer than 100 characters"},
      {"e", {{"text", "ab\xff"}}, "the value of parameter \"text\" is not UTF-8 text"},
      {"e", {{"text", "\xe3\x81"}}, "the value of parameter \"text\" is not UTF-8 text"},
      {"e", {{"text", "\xc0\xaf"}}, "the value of parameter \"text\" is not UTF-8 text"},
      {"e", {{"text", "\xed\xa0\x80"}}, "the value of parameter \"text\" is not UTF-8 text"},
  };
  for (auto& c : cases) EXPECT_EQ(CheckAnalyticsEvent(c.name, c.parameters), c.rule) << c.name;
}

TEST(AnalyticsRules, BrokenEventIsDroppedWithAWarningAndGoodOnesAreTraced) {
  Log::SetConsoleEnabled(false);
  testing::TempFolder folder;
  auto tracePath = folder.path() / "trace.jsonl";
  ASSERT_TRUE(Trace::Open(tracePath.string()));
  LogCapture log;
  ScriptedAnalyticsService service;
  service.LogEvent("bad name\n\x01");
  service.LogEvent("level_end", {{"level", "12"}});
  // The trace is closed before it is read back, so no line can still be waiting in a buffer.
  Trace::Close();

  ASSERT_EQ(service.Names(), std::vector<std::string>{"level_end"});
  auto lines = log.Lines();
  // Exactly one line also proves that the good event logs nothing, and it guards the indexing
  // below.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  // The newline and the control byte appear as \x0a and \x01, which keeps the warning on one line.
  EXPECT_EQ(lines[0].text, "Analytics event \"bad name\\x0a\\x01\" dropped: the event name may hold only letters, "
                           "digits and underscores");
  std::string trace = testing::ReadFile(tracePath);
  EXPECT_NE(trace.find(R"("kind":"analytics")"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("name":"level_end")"), std::string::npos) << trace;
  // The parameters are JSON text inside a JSON string, hence the escaped quotes.
  EXPECT_NE(trace.find(R"("parameters":"{\"level\":\"12\"}")"), std::string::npos) << trace;
}

}  // namespace
}  // namespace wc::sdk
