#include "rules/work_area_fit.hpp"

#include <algorithm>

namespace kv::rules {

namespace {

int fitSide(int wanted, int available, int minimum) {
  const int fitted = available > 0 ? std::min(wanted, available) : wanted;
  return std::max(fitted, minimum);
}

}  // namespace

Size fitToWorkArea(Size wanted, Size workArea, Size minSize) {
  return {fitSide(wanted.width, workArea.width, minSize.width),
          fitSide(wanted.height, workArea.height, minSize.height)};
}

}  // namespace kv::rules
