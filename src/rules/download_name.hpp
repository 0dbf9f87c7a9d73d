#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kv::rules {

// The file name a download is saved under, from the name the web engine suggests (which the
// server or the page chose): a base name only (no "/" and so no folder), no leading dot (no
// hidden file), no control characters or invalid UTF-8, at most 200 bytes with the extension
// kept, and "download" when nothing is left.
std::string safeDownloadName(std::string_view suggested);

// name itself when taken(name) is false, else the first of "stem (1).ext", "stem (2).ext", ...
// that is free; an existing file is never the answer.
std::string unusedDownloadName(const std::string& name,
                               const std::function<bool(const std::string&)>& taken);

}  // namespace kv::rules
