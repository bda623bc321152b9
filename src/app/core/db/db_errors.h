#pragma once

#include "core/errors.h"

namespace corvela {

// A change record failed its integrity check. Not an ArgumentError: the write queue
// keeps it for the next flush like any other failed write.
class InvalidDataError : public AppError {
public:
    using AppError::AppError;
};

// SQLite refused a statement or the connection; code() is SQLite's extended result code.
class DatabaseError : public AppError {
public:
    DatabaseError(const QString &message, int code) : AppError(message), code_(code) {}
    int code() const noexcept { return code_; }

private:
    int code_;
};

} // namespace corvela
