#pragma once
#include <optional>
#include <string>
#include <utility>

// Why a parse or a file's opening failed, in one line.
struct Failure {
  std::string message;
};

// What the option and file parsers give back: their value, or the one line
// that says why there is none.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}                    // NOLINT(google-explicit-constructor)
  Result(Failure failure) : error_(std::move(failure.message)) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Why it failed; empty when it did not.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// The same for what has no value to give: done, or why not.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure)
      : failed_(true), error_(std::move(failure.message)) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return !failed_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};
