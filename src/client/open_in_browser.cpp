/*
 * Holds the browser opener, published once through two flags: claimed_ picks the one binder,
 * bound_ tells readers that opener_ is ready.
 */
#include "client/open_in_browser.hpp"

namespace kv::client {

bool OpenInBrowser::bind(Opener opener) {
  // An empty opener is refused before claimed_ is set, so a later bind can still succeed.
  if (!opener || claimed_.exchange(true)) return false;
  opener_ = std::move(opener);
  bound_.store(true, std::memory_order_release);
  return true;
}

bool OpenInBrowser::bound() const noexcept { return bound_.load(std::memory_order_acquire); }

desktop::Error OpenInBrowser::operator()(const std::string& url) const {
  if (!bound()) return "no browser opener bound yet";
  return opener_(url);
}

}  // namespace kv::client
