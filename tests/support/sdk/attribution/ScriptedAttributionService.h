#pragma once
// An attribution service for tests: counts the clients asked for and the connects made.
#include <memory>
#include <string>
#include <vector>

#include "sdk/attribution/AttributionService.h"

namespace wc::sdk {

class ScriptedAttributionService final : public AttributionService {
 public:
  std::shared_ptr<AttributionClient> GetInstance(std::string_view apiKey) override {
    keys_.emplace_back(apiKey);
    if (!client_) client_ = std::make_shared<Client>();
    return client_;
  }
  // Keys asked for, in order (kept only in memory).
  const std::vector<std::string>& Keys() const { return keys_; }
  int Connects() const { return client_ ? client_->connects : 0; }

 private:
  struct Client final : AttributionClient {
    void Connect() override { ++connects; }
    int connects = 0;
  };
  std::vector<std::string> keys_;
  std::shared_ptr<Client> client_;
};

}  // namespace wc::sdk
