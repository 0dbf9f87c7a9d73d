#include "rules/site_alerts.hpp"

#include "rules/origin.hpp"

namespace kv::rules {

bool mayNotify(std::string_view siteBase, std::string_view pageUrl) {
  const auto site = originOf(siteBase);
  return site && isOfOrigin(pageUrl, *site);
}

}  // namespace kv::rules
