#pragma once

#include <exception>
#include <string>

namespace Brenvik
{

// The one error type of the base library, the host wrapper and the engine.
// Its text is fixed at construction: message, then "(location:line)".
class CException : public std::exception
{
public:
    CException(const std::string& message, const char* location, int line);
    ~CException() override = default;

    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

} // namespace Brenvik

// Throws a CException located at the throwing source file and line.
#define BRENVIK_THROW(message) throw ::Brenvik::CException((message), __FILE__, __LINE__)
