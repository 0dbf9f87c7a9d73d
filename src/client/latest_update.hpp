#pragma once
#include <atomic>
#include <memory>

#include "rules/release.hpp"

namespace kv::client {

// The newest known update, or nothing. The update monitor is its only writer; every reader
// loads it once and may keep the immutable record as long as it likes.
using LatestUpdate = std::atomic<std::shared_ptr<const rules::Update>>;

}  // namespace kv::client
