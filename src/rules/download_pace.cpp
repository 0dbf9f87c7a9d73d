/*
 * Paces unasked downloads from the last one saved; neither a user's save nor a cancelled attempt
 * moves that time, so retrying never lengthens the wait.
 */
#include "rules/download_pace.hpp"

namespace kv::rules {

DownloadPace::Answer DownloadPace::take(Clock::time_point now, bool userActed) {
  if (userActed) return Answer::save;
  if (!lastUnasked_ || now - *lastUnasked_ >= interval_) {
    lastUnasked_ = now;
    noticed_ = false;
    return Answer::save;
  }
  if (noticed_) return Answer::cancel;
  noticed_ = true;
  return Answer::cancelWithNotice;
}

}  // namespace kv::rules
