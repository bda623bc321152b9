#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace corvela {

// One field of a change record: absent (the write leaves the column alone) or present
// with a value, where a present null writes SQL NULL.
template <typename T>
class ColumnValue {
public:
    ColumnValue() = default;
    // Present with a value; std::nullopt makes a present null.
    ColumnValue(T value) : present_(true), value_(std::move(value)) {} // NOLINT(google-explicit-constructor)
    ColumnValue(std::optional<T> value) : present_(true), value_(std::move(value)) {} // NOLINT
    ColumnValue(std::nullopt_t) : present_(true) {} // NOLINT

    static ColumnValue absent() { return {}; }
    static ColumnValue presentNull() { return ColumnValue(std::nullopt); }

    bool present() const { return present_; }
    const std::optional<T> &value() const { return value_; }

    bool operator==(const ColumnValue &) const = default;

private:
    bool present_ = false;
    std::optional<T> value_;
};

} // namespace corvela
