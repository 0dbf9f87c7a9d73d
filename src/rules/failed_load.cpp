#include "rules/failed_load.hpp"

#include "rules/origin.hpp"

namespace kv::rules {

namespace {

// The recovery page tries the address again later: only a web page is worth that.
bool isWebPage(std::string_view address) {
  return originOf(address).has_value();  // http(s) with a host
}

}  // namespace

FailedLoad decideFailedLoad(const FailedLoadFacts& facts) {
  if (facts.refused) return FailedLoad::hidden;
  switch (facts.error) {
    case LoadError::notShown:
      return FailedLoad::hidden;
    case LoadError::cancelled:
      return FailedLoad::cutShort;
    case LoadError::network:
      return isWebPage(facts.address) ? FailedLoad::recoveryPage : FailedLoad::errorPage;
    case LoadError::other:
      break;
  }
  return FailedLoad::errorPage;
}

const char* failedLoadText(FailedLoad answer) {
  switch (answer) {
    case FailedLoad::hidden:
      return "hidden";
    case FailedLoad::recoveryPage:
      return "recovery page";
    case FailedLoad::errorPage:
      return "error page";
    case FailedLoad::cutShort:
      return "cut short";
  }
  return "?";
}

}  // namespace kv::rules
