/*
 * Opens the address before raising the event, so listeners run after it.
 */
#include "game/settings/UrlLink.h"

#include "engine/core/Context.h"
#include "sdk/links/LinkOpener.h"

namespace wc {

void UrlLink::OnClick() {
  Context::Current().Get<links::LinkOpener>().OpenURL(_url);
  OnClickLink.Invoke();
}

}  // namespace wc
