#pragma once

#include <QString>

#include <stdexcept>
#include <string>

namespace corvela {

// Base of the error kinds the models and repositories raise. what() is UTF-8;
// message() is the text the user may see, unchanged.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// A caller passed a value that is not acceptable. Reaches only the caller that
// awaits the operation, never a later flush.
class ArgumentError : public AppError {
public:
    using AppError::AppError;
};

// A value outside its allowed range.
class RangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

// An index outside a list.
class IndexError : public RangeError {
public:
    using RangeError::RangeError;
};

// A value of the wrong kind, such as a JSON number where text belongs.
class TypeError : public AppError {
public:
    using AppError::AppError;
};

// Text that does not parse.
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// An operation called in a state that does not allow it.
class StateError : public AppError {
public:
    using AppError::AppError;
};

// A file-system operation failed; path() names the file.
class FileSystemError : public AppError {
public:
    FileSystemError(const QString &message, const QString &path)
        : AppError(message), path_(path) {}
    const QString &path() const noexcept { return path_; }

private:
    QString path_;
};

} // namespace corvela
