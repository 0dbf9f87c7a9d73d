// Lists the dictionaries enchant can supply and turns spell checking on in one web context once
// the user starts typing. Whichever comes first, the key press or a call from the menu,
// loadChoice() fills installed_ and chosen_ one time. apply() then hands chosen_ to the context,
// and choose() edits that same list, applies it and saves it.
#define G_LOG_DOMAIN "kv-web-spell-checking"
#include "desktop/gtk/web/spell_checking.hpp"

#include <enchant.h>

#include <algorithm>
#include <memory>

#include "desktop/gtk/glib/signal.hpp"
#include "rules/spelling_languages.hpp"

namespace kv::desktop::gtk {
namespace {

struct BrokerFree {
  void operator()(EnchantBroker* broker) const noexcept { enchant_broker_free(broker); }
};

// Called by enchant for each dictionary found; a tag reported twice is kept once, so de_DE, de_DE,
// en_US gives two entries.
void addTag(const char* const tag, const char* const, const char* const, const char* const,
            void* found) {
  auto& tags = *static_cast<std::vector<std::string>*>(found);
  if (tag && std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.emplace_back(tag);
}

std::vector<std::string> localeNames() {
  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); name && *name; ++name) {
    names.emplace_back(*name);
  }
  return names;
}

}  // namespace

std::vector<std::string> installedDictionaries() {
  std::vector<std::string> tags;
  std::unique_ptr<EnchantBroker, BrokerFree> broker(enchant_broker_init());
  if (broker) enchant_broker_list_dicts(broker.get(), addTag, &tags);
  std::sort(tags.begin(), tags.end());
  return tags;
}

SpellChecking::SpellChecking(WebKitWebContext* context, ClientSettings settings)
    : context_(context), settings_(std::move(settings)) {}

void SpellChecking::startOnFirstKey(WebKitWebView* view) {
  // Runs before the view's own handler, so the key that turns checking on is checked too.
  auto id = std::make_shared<gulong>(0);
  *id = connect(view, "key-press-event", [this, id](WebKitWebView* view, GdkEvent*) {
          g_signal_handler_disconnect(view, *id);  // GLib keeps this alive until it returns
          // Checking belongs to the context, so a menu choice may have turned it on already; the
          // list then stays as it is.
          if (!webkit_web_context_get_spell_checking_enabled(context_)) {
            loadChoice();
            apply();
          }
          return gboolean(FALSE);  // the key goes on to the page
        }).release();
}

void SpellChecking::loadChoice() {
  if (loaded_) return;
  loaded_ = true;
  // offered() dereferences installed_, so loadChoice() has to run before it.
  installed_ = installedDictionaries();
  chosen_ =
      kv::rules::chosenSpellingLanguages(settings_.spellingLanguages(), localeNames(), *installed_);
}

void SpellChecking::apply() {
  // The array borrows its strings from chosen_, so chosen_ must not change before the call below.
  // An empty choice passes just the terminator and turns checking off.
  std::vector<const gchar*> names;
  for (const std::string& tag : chosen_) names.push_back(tag.c_str());
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context_, names.data());
  webkit_web_context_set_spell_checking_enabled(context_, !chosen_.empty());
}

std::vector<std::string> SpellChecking::offered() {
  loadChoice();
  return kv::rules::spellingMenuLanguages(*installed_, chosen_);
}

const std::vector<std::string>& SpellChecking::chosen() {
  loadChoice();
  return chosen_;
}

void SpellChecking::choose(const std::string& tag, bool on) {
  loadChoice();
  const auto found = std::find(chosen_.begin(), chosen_.end(), tag);
  if (on && found == chosen_.end()) chosen_.push_back(tag);
  if (!on && found != chosen_.end()) chosen_.erase(found);
  apply();
  // A failed save leaves the choice in force.
  if (!settings_.saveSpellingLanguages(chosen_)) {
    g_debug("spelling languages kept for this run only: %s not writable", settings_.path().c_str());
  }
}

}  // namespace kv::desktop::gtk
