#pragma once
#include <string>
#include <string_view>
#include <vector>

// A JSON object written in the layout the snapshots and the page's numbers
// keep: a block object one member a line, indented by two spaces a level,
// or a line object all on one line ({"2": 1, "3": 2}). Numbers are written
// as the caller's text, so a count keeps every digit and a double its
// shortest form.
class JsonObject {
 public:
  enum class Layout { block, line };
  explicit JsonObject(Layout layout = Layout::block) : layout_(layout) {}

  // A JSON number, given as its text ("42", "1e+30").
  JsonObject& number(std::string_view key, std::string_view text);
  JsonObject& number(std::string_view key, long long value);
  JsonObject& boolean(std::string_view key, bool value);
  JsonObject& null(std::string_view key);
  JsonObject& string(std::string_view key, std::string_view text);
  JsonObject& object(std::string_view key, JsonObject inner);

  // The object as it stands at `depth` levels in: no line end after the
  // closing brace.
  [[nodiscard]] std::string text(int depth = 0) const;

 private:
  struct Member {
    std::string key;
    std::string scalar;
    std::vector<JsonObject> inner;  // one object, or none for a scalar
  };
  JsonObject& add(std::string_view key, std::string scalar);
  Layout layout_;
  std::vector<Member> members_;
};

// The text as a JSON string, quotes and all.
std::string jsonString(std::string_view text);
