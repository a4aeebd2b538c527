#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Every failure the program reports to the user travels as an Exception carrying the message to show.
class Exception : public std::runtime_error {
public:
    explicit Exception(std::string message) : std::runtime_error(message), m_message(std::move(message)) {}

    // The whole message; what() stops at a NUL character, which a pasted name can hold.
    const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

// Raised when text is not an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
