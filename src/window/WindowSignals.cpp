/*
 * Wraps close for the watch, dropping the signal number it passes.
 */
#include "window/WindowSignals.h"

#include <utility>

WindowSignals::WindowSignals(std::function<void()> close)
    : watch_([close = std::move(close)](int) { close(); }, endBySignal) {}
