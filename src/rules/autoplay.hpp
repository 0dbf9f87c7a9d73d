#pragma once
#include <string_view>

#include "rules/origin.hpp"

namespace kv::rules {

// What a page loaded in the window may play by itself, before any click in it.
enum class Autoplay {
  muted,      // media may start without sound; a click in the page brings the sound
  withSound,  // media may start with sound
};

struct AutoplayFacts {
  Origin site;
  std::string_view target;  // the address the main frame goes to
  bool byClient = false;    // the client's own load, not the page's
  bool soundAsked = false;  // ... of a page the user picked to watch (the tray's Live TV)
};

// Sound from the start only for the page the user asked for: the client's own load, asked
// with sound, of a page of the site's origin. Everything else starts muted, as in a browser.
Autoplay decideAutoplay(const AutoplayFacts& facts);

}  // namespace kv::rules
