/*
 * Decides whether print() may run; a page address without an origin fails.
 */
#include "rules/page_print.hpp"

namespace kv::rules {

bool mayPrintPage(const PagePrintFacts& facts) {
  return facts.frame == Frame::main && facts.userActed && isOfOrigin(facts.page, facts.site);
}

}  // namespace kv::rules
