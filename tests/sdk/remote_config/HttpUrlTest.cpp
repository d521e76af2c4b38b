// Which addresses the HTTP client takes. The answers are the ones libcurl's own parser gives, so the check
// never passes an address a transfer would refuse, nor refuses one it would take.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/remote_config/HttpClient.h"
#include "tests/sdk/remote_config/LocalHttpServer.h"

namespace wc::sdk {
namespace {

struct UrlCase {
  std::string url;
  bool valid;
};

TEST(HttpUrlTest, TakesWhatTheTransferTakes) {
  const UrlCase cases[] = {
      {"http://127.0.0.1:8080/config", true},
      {"HTTPS://Example.com/x?q=1#top", true},
      {"http://user:pa:ss@host/", true},
      {"http://host:/", true},                      // empty port: the scheme's default
      {"http://host:00080", true},
      {"http://host:65536", false},
      {"http://host:80a", false},
      {"http://h:80:80/", false},
      {"http:/host", true},                         // curl reads one or three slashes as two
      {"http:///host", true},
      {"http:////host", false},
      {"http:host", false},
      {"http://", false},
      {"http://user@/", false},
      {"http://:80/", false},
      {"http://a@b@c/", false},
      {"http://ho%41st/", true},                    // escapes in the host count as what they stand for
      {"http://ho%2fst/", false},
      {"http://ho%00st/", false},
      {"http://ho*st/", false},
      {"http://host\\path", false},
      {"http://b\xc3\xbc" "cher.de/", true},
      {"http://[::1]:8080/", true},
      {"http://[fe80::1%25eth0]/", true},
      {"http://[::1", false},
      {"http://[1:2:3:4:5:6:7:8:9]/", false},
      {"http://[::1]x/", false},
      {"http://host/pa th", false},
      {" http://host/", false},
      {"http://host/\x7f", false},
      {std::string("http://host/\0other", 18), false},  // a NUL would cut the address short
      {"ftp://example.com/config", false},
      {"file:///etc/passwd", false},
      {"not an address", false},
      {"", false},
  };
  for (const UrlCase& c : cases) EXPECT_EQ(IsValidHttpUrl(c.url), c.valid) << c.url;
}

TEST(HttpUrlTest, AnInvalidAddressFailsTheRequestWithoutAnAnswer) {
  auto client = CreatePlatformHttpClient();
  HttpRequest request;
  request.url = "gopher://example.com/";
  std::optional<HttpResponse> answer;
  client->Send(request, [&](HttpResponse response) { answer = std::move(response); });
  EXPECT_FALSE(answer) << "a completion never runs inside Send";
  ASSERT_TRUE(testing::WaitFor([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->status, 0);
  EXPECT_EQ(answer->error, "the address is not a valid http or https address");
}

}  // namespace
}  // namespace wc::sdk
