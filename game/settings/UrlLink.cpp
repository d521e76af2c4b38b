#include "game/settings/UrlLink.h"

#include "sdk/links/LinkOpener.h"

namespace wc {

void UrlLink::OnClick() {
  links::CurrentLinkOpener().OpenURL(_url);
  OnClickLink.Invoke();
}

}  // namespace wc
