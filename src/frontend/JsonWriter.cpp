/*
 * Gathers an object's members in the order they are added and lays them out only in text().
 * Scalars become JSON text on the way in; inner objects are kept whole, so their indent can follow
 * from the depth they end up at. A key added twice is written twice.
 */
#include "frontend/JsonWriter.h"

#include <utility>

JsonObject& JsonObject::add(std::string_view key, std::string scalar) {
  members_.push_back({std::string(key), std::move(scalar), {}});
  return *this;
}

JsonObject& JsonObject::number(std::string_view key, std::string_view text) {
  return add(key, std::string(text));
}

JsonObject& JsonObject::number(std::string_view key, long long value) {
  return add(key, std::to_string(value));
}

JsonObject& JsonObject::boolean(std::string_view key, bool value) {
  return add(key, value ? "true" : "false");
}

JsonObject& JsonObject::null(std::string_view key) { return add(key, "null"); }

JsonObject& JsonObject::string(std::string_view key, std::string_view text) {
  return add(key, jsonString(text));
}

JsonObject& JsonObject::object(std::string_view key, JsonObject inner) {
  // The one element in inner marks the member as an object, even an empty one.
  members_.push_back({std::string(key), {}, {std::move(inner)}});
  return *this;
}

std::string JsonObject::text(int depth) const {
  const bool block = layout_ == Layout::block;
  const auto indent = static_cast<size_t>(2 * depth);
  std::string out = block ? "{\n" : "{";
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& member = members_[i];
    if (i > 0) out.append(block ? ",\n" : ", ");
    if (block) out.append(indent + 2, ' ');
    out.append(jsonString(member.key));
    out.append(": ");
    // One level deeper, an inner block at depth 1 puts its members at 4 blanks and its closing
    // brace at 2, under its key.
    out.append(member.inner.empty() ? member.scalar : member.inner.front().text(depth + 1));
  }
  if (block) {
    out.push_back('\n');
    out.append(indent, ' ');
  }
  out.push_back('}');
  return out;
}

std::string jsonString(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out(1, '"');
  for (char c : text) {
    // Unsigned first: where char is signed, UTF-8 bytes from 0x80 would be negative and pass for
    // control characters.
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  out.push_back('"');
  return out;
}
