#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// The bounded store that holds every text value made at run time. A full
// store is run-time error 14.
class TextStorage {
 public:
  static constexpr size_t blockSize = 16;
  static constexpr size_t blockCount = 256;  // 4 KiB in all

  // Offset of a new block run for `length` bytes.
  uint16_t allocate(size_t length);
  void release(uint16_t offset, size_t length);
  [[nodiscard]] size_t blocksInUse() const { return inUse_; }
  uint8_t* at(uint16_t offset) { return &bytes_[offset]; }

 private:
  std::array<uint8_t, blockSize * blockCount> bytes_{};
  std::array<bool, blockCount> used_{};
  size_t inUse_ = 0;
};

// A byte string in code page 437 that behaves as a value. Constants stay
// where the program keeps them; made texts live in the text storage.
class Text {
 public:
  Text() = default;
  Text(const char* constant);  // NOLINT(google-explicit-constructor)
  // A new text in the storage holding these bytes.
  static Text make(std::string_view bytes);
  Text(const Text& other);
  Text(Text&& other) noexcept;
  Text& operator=(const Text& other);
  Text& operator=(Text&& other) noexcept;
  ~Text();

  [[nodiscard]] std::string_view bytes() const;
  [[nodiscard]] size_t length() const { return length_; }

 private:
  void releaseStorage();
  const char* constant_ = nullptr;
  uint16_t offset_ = 0;
  uint16_t length_ = 0;
  bool owned_ = false;
};

bool textEquals(const Text& a, const Text& b);
