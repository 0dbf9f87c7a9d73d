// The release document, read as a stream of events rather than a tree: a tree merges
// duplicate keys and forgets their order, and both decide what a document means here.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "rules/release.hpp"

namespace kv::rules {
namespace {

enum class Field { kVersion, kTag, kFiles, kOther };

// Case-insensitive match of a key against one of our lower-case ASCII names by simple case
// folding. No folding table is needed: the only characters outside ASCII whose simple
// folding lands in ASCII are U+017F (long s, folds to "s") and U+212A (Kelvin sign, folds
// to "k"); every other one folds to a character outside ASCII and so never matches.
bool foldedEquals(std::string_view key, std::string_view name) {
  constexpr std::string_view kLongS = "\u017F";
  constexpr std::string_view kKelvin = "\u212A";
  std::size_t matched = 0;
  while (!key.empty()) {
    char folded = 0;
    if (key.starts_with(kLongS)) {
      folded = 's';
      key.remove_prefix(kLongS.size());
    } else if (key.starts_with(kKelvin)) {
      folded = 'k';
      key.remove_prefix(kKelvin.size());
    } else {
      const unsigned char c = static_cast<unsigned char>(key.front());
      if (c >= 0x80) return false;
      folded = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      key.remove_prefix(1);
    }
    if (matched == name.size() || name[matched] != folded) return false;
    ++matched;
  }
  return matched == name.size();
}

Field fieldFor(std::string_view key) {
  if (foldedEquals(key, "version")) return Field::kVersion;
  if (foldedEquals(key, "tag")) return Field::kTag;
  if (foldedEquals(key, "files")) return Field::kFiles;
  return Field::kOther;
}

// SAX handler for nlohmann::json::sax_parse. Returning false from any event ends the parse
// and marks the document unusable; nothing here throws.
class ReleaseReader {
 public:
  using Json = nlohmann::json;

  ReleaseInfo& info() { return info_; }

  bool null() { return scalar(Value::kNull, nullptr); }
  bool boolean(bool) { return scalar(Value::kOther, nullptr); }
  bool number_integer(Json::number_integer_t) { return scalar(Value::kOther, nullptr); }
  bool number_unsigned(Json::number_unsigned_t) { return scalar(Value::kOther, nullptr); }
  bool number_float(Json::number_float_t, const Json::string_t&) {
    return scalar(Value::kOther, nullptr);
  }
  bool string(Json::string_t& text) { return scalar(Value::kString, &text); }
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) { return openContainer(/*isObject=*/true); }
  bool start_array(std::size_t) { return openContainer(/*isObject=*/false); }
  bool end_object() { return closeContainer(); }
  bool end_array() { return closeContainer(); }

  bool key(Json::string_t& name) {
    if (depth_ == 1) {
      field_ = fieldFor(name);
    } else if (inFiles()) {
      entryName_ = name;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  enum class Value { kNull, kString, kOther };

  // Directly inside the "files" object, where the entries are.
  bool inFiles() const { return depth_ == 2 && field_ == Field::kFiles; }

  bool openContainer(bool isObject) {
    ++depth_;
    if (depth_ == 1) return isObject;  // the document is one object
    if (depth_ == 2) {
      switch (field_) {
        case Field::kFiles:
          return isObject;
        case Field::kOther:
          return true;
        case Field::kVersion:
        case Field::kTag:
          return false;
      }
    }
    // Deeper still: fine under a key nothing reads, never inside "files".
    return field_ != Field::kFiles;
  }

  bool closeContainer() {
    --depth_;
    return true;
  }

  bool scalar(Value kind, const std::string* text) {
    if (depth_ == 0) return kind == Value::kNull;  // a null document has empty fields
    if (inFiles()) {
      if (kind == Value::kOther) return false;
      info_.files[entryName_] = text ? *text : std::string();
      return true;
    }
    if (depth_ > 1) return true;  // somewhere under a key nothing reads
    switch (field_) {
      case Field::kVersion:
        return assignText(kind, text, info_.version);
      case Field::kTag:
        return assignText(kind, text, info_.tag);
      case Field::kFiles:
        if (kind != Value::kNull) return false;
        info_.files.clear();
        return true;
      case Field::kOther:
        return true;
    }
    return false;
  }

  // A null writes nothing: the field keeps what an earlier duplicate key gave it.
  static bool assignText(Value kind, const std::string* text, std::string& field) {
    if (kind == Value::kOther) return false;
    if (text) field = *text;
    return true;
  }

  ReleaseInfo info_;
  int depth_ = 0;
  Field field_ = Field::kOther;
  std::string entryName_;
};

}  // namespace

std::optional<ReleaseInfo> decodeRelease(std::string_view body) {
  body = body.substr(0, std::min(body.size(), releaseBodyLimit));
  // The parser would skip a byte order mark; JSON text has none, so it is bad JSON here.
  if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  ReleaseReader reader;
  // strict = false: one value is read and whatever follows it is never looked at.
  const bool usable = nlohmann::json::sax_parse(body.begin(), body.end(), &reader,
                                                nlohmann::json::input_format_t::json,
                                                /*strict=*/false);
  if (!usable) return std::nullopt;
  return std::move(reader.info());
}

}  // namespace kv::rules
