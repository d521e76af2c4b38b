#pragma once
// The whole level loop headless: the game's scenes on scripted services, the real house-ad network (from the
// real inventory, with the given settings) and the autoplay bot.
#include <memory>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Settings.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/house/HouseAdScreen.h"
#include "game/bot/AutoplayBot.h"
#include "game/result/ResultComponents.h"
#include "sdk/ads/AdService.h"
#include "sdk/ads/HouseAdService.h"
#include "tests/support/GameWorld.h"

namespace wc::testing {

inline sdk::HouseAdOptions LoopAdOptions() {
  Settings settings;
  sdk::DefineAdsSettings(settings);
  sdk::HouseAdOptions o = sdk::HouseAdOptions::FromSettings(settings);
  o.seed = 7;
  return o;
}

class LoopWorld {
 public:
  explicit LoopWorld(AutoplayOptions botOptions, sdk::HouseAdOptions adOptions = LoopAdOptions())
      : screen(std::make_shared<HouseAdScreen>()),
        ads(std::make_shared<sdk::HouseAdService>(adOptions, screen)),
        bot(botOptions) {
    Context::Current().Get<sdk::AdEvents>().Clear();
    game = std::make_unique<GameWorld>();
    Context::Current().Install<sdk::AdService>(ads);  // in place of the world's scripted one
    RegisterAdsComponents(Context::Current().Get<ComponentRegistry>());
    RegisterResultComponents(Context::Current().Get<ComponentRegistry>());
    modules.push_back(game->world.engine().AddModule(ModulePhase::Services, *ads));
    modules.push_back(game->world.engine().AddModule(ModulePhase::Input, bot));
  }
  ~LoopWorld() {
    modules.clear();
    game.reset();
    Context::Current().Remove<sdk::AdService>();
    Context::Current().Get<sdk::AdEvents>().Clear();
  }

  // Steps until the bot is done or `maxSeconds` of game time have passed; true when it is done.
  bool Run(double maxSeconds) {
    double end = game->world.engine().unscaledFrameTime() + maxSeconds;
    while (!bot.Done() && game->world.engine().unscaledFrameTime() < end) game->Step();
    return bot.Done();
  }

  std::shared_ptr<HouseAdScreen> screen;
  std::shared_ptr<sdk::HouseAdService> ads;
  AutoplayBot bot;
  std::unique_ptr<GameWorld> game;
  std::vector<Registration> modules;  // the ads, then the bot
};

}  // namespace wc::testing
