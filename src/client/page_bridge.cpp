/*
 * Sorts the texts a page posts into requests and opens the address each asks for, once an opener
 * is bound.
 */
#include "client/page_bridge.hpp"

#include "rules/external_url.hpp"
#include "rules/page_messages.hpp"

namespace kv::client {

PageRequest readPageMessage(const std::string& message) {
  if (message == rules::updateMessage) return {PageRequest::Kind::update, {}};
  // The rest is taken unchecked and may be empty; openLink does the checking.
  if (message.starts_with(rules::openMessagePrefix))
    return {PageRequest::Kind::open, message.substr(rules::openMessagePrefix.size())};
  return {};
}

void openLink(const std::string& url, const OpenInBrowser& openInBrowser, OpenLimit* limit) {
  if (!openInBrowser.bound()) return;
  // externalUrlToOpen is given the whole message form, so the prefix cut off by readPageMessage is
  // put back.
  const std::string checked =
      rules::externalUrlToOpen(std::string(rules::openMessagePrefix) + url);
  if (checked.empty()) return;
  // The limit is asked last, because take() counts an open: a refused address uses up none of the
  // allowance.
  if (!limit || limit->take()) (void)openInBrowser(checked);
}

void handlePageMessage(const std::string& message, const OpenInBrowser& openInBrowser,
                       const LatestUpdate& latestUpdate, OpenLimit* limit) {
  if (!openInBrowser.bound()) return;
  const PageRequest request = readPageMessage(message);
  switch (request.kind) {
    case PageRequest::Kind::update:
      // Not passed through externalUrlToOpen: the release check already limited it to the site.
      if (const auto update = latestUpdate.load()) {
        if (!limit || limit->take()) (void)openInBrowser(update->downloadUrl);
      }
      return;
    case PageRequest::Kind::open:
      openLink(request.url, openInBrowser, limit);
      return;
    case PageRequest::Kind::none:
      return;
  }
}

}  // namespace kv::client
