#pragma once

#include <stdexcept>

// Every failure the program reports to the user travels as an Exception carrying the message to show.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when text is not an integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
