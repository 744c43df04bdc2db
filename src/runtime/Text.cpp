/*
 * Gives texts value semantics over a fixed pool of blocks. An owned Text is the sole holder of its
 * block run in textStorage, while a constant is only pointed at. Copying an owned text allocates a
 * new run, and moving hands the run over. The block count to release is worked out from the
 * length, so length_ must stay as it was when the run was allocated.
 */
#include "runtime/Text.h"

#include <cstring>

#include "runtime/RunTimeError.h"
#include "runtime/RuntimeState.h"

uint16_t TextStorage::allocate(size_t length) {
  size_t need = (length + blockSize - 1) / blockSize;
  size_t run = 0;
  for (size_t block = 0; block < blockCount; ++block) {
    // First fit, counting free blocks in a row. 17 bytes need 2 blocks; a run ending at block 5
    // starts at 5 + 1 - 2 = 4, offset 64.
    run = used_[block] ? 0 : run + 1;
    if (run == need) {
      size_t first = block + 1 - need;
      for (size_t b = first; b <= block; ++b) used_[b] = true;
      inUse_ += need;
      return static_cast<uint16_t>(first * blockSize);
    }
  }
  raiseError(14);
}

void TextStorage::release(uint16_t offset, size_t length) {
  size_t need = (length + blockSize - 1) / blockSize;
  size_t first = offset / blockSize;
  for (size_t b = first; b < first + need; ++b) used_[b] = false;
  inUse_ -= need;
}

Text::Text(const char* constant)
    : constant_(constant), length_(static_cast<uint16_t>(std::strlen(constant))) {}

Text Text::make(std::string_view bytes) {
  Text text;
  text.length_ = static_cast<uint16_t>(bytes.size());
  if (!bytes.empty()) {
    text.offset_ = textStorage.allocate(bytes.size());
    text.owned_ = true;
    std::memcpy(textStorage.at(text.offset_), bytes.data(), bytes.size());
  }
  return text;
}

Text::Text(const Text& other) {
  if (other.owned_)
    *this = make(other.bytes());
  else {
    constant_ = other.constant_;
    length_ = other.length_;
  }
}

Text::Text(Text&& other) noexcept
    : constant_(other.constant_), offset_(other.offset_), length_(other.length_), owned_(other.owned_) {
  other.owned_ = false;
  other.constant_ = nullptr;
  other.length_ = 0;
}

Text& Text::operator=(const Text& other) {
  // The copy is complete before the old run is released, so the store must hold both for a moment,
  // and a full store leaves this text unchanged.
  if (this != &other) *this = Text(other);
  return *this;
}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    // Must come first, as it needs the old offset_ and length_.
    releaseStorage();
    constant_ = other.constant_;
    offset_ = other.offset_;
    length_ = other.length_;
    owned_ = other.owned_;
    other.owned_ = false;
    other.constant_ = nullptr;
    other.length_ = 0;
  }
  return *this;
}

Text::~Text() { releaseStorage(); }

void Text::releaseStorage() {
  if (owned_) textStorage.release(offset_, length_);
  owned_ = false;
  constant_ = nullptr;
  length_ = 0;
}

std::string_view Text::bytes() const {
  if (owned_) return {reinterpret_cast<const char*>(textStorage.at(offset_)), length_};
  if (constant_ != nullptr) return {constant_, length_};
  return {};
}

bool textEquals(const Text& a, const Text& b) { return a.bytes() == b.bytes(); }
