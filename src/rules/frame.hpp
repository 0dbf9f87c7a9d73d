#pragma once

namespace kv::rules {

// The frame a request comes from: the window's top document, or a document inside it.
enum class Frame { main, child };

}  // namespace kv::rules
