#pragma once
// The one error type the bar shows to the user: its text goes into the standard error box
// (with "." added). File and registry failures are raised as AppError with their fixed texts.
#include <stdexcept>
#include <string>

namespace quillet {

class AppError : public std::runtime_error {
public:
    explicit AppError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace quillet
