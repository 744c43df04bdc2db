#pragma once
#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

// What a Program runs: any callable, its captures included, so that a test
// hands its run what it needs instead of leaving it in a static. Not a
// std::function: the page's build leaves the standard library out of
// Asyncify's rewriting (src/web/asyncify-remove.txt), and a wait for a key
// could not suspend the program through std::function's frames.
class ProgramBody {
 public:
  ProgramBody() = default;
  template <typename Body>
  requires(std::invocable<const Body&> && !std::same_as<Body, ProgramBody>)
      ProgramBody(Body body)  // NOLINT(google-explicit-constructor): a Program takes a lambda as it is
      : body_(std::make_shared<Held<Body>>(std::move(body))) {}

  explicit operator bool() const { return body_ != nullptr; }
  void operator()() const { body_->run(); }

 private:
  struct Runs {
    Runs() = default;
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;
    virtual ~Runs() = default;
    virtual void run() const = 0;
  };
  template <typename Body>
  struct Held final : Runs {
    explicit Held(Body held) : body(std::move(held)) {}
    void run() const override { body(); }
    Body body;
  };
  // Copies of a Program share the one body, which is never changed.
  std::shared_ptr<const Runs> body_;
};
