/*
 * Parses JSON text into a value without recursion. parseBounded checks the size, then lets the
 * library's SAX parser report each token to a BoundedBuilder, which keeps a stack of the open
 * containers and places each new value in the innermost one. A callback that returns false ends
 * the parse, so bad syntax and excess depth both come back as an empty result instead of an
 * exception.
 */
#include "core/json/json_parse.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvela::json {

namespace {

// Builds the value with an explicit stack, appends object keys without the ordered map's
// linear search (an index per open object finds repeats), and stops at kMaxDepth.
class BoundedBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t &) { return put(Json(value)); }
    bool string(string_t &value) { return put(Json(std::move(value))); }
    bool binary(binary_t &) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Prepares the slot that the next value fills. The cast reaches the vector beneath the ordered
    // map, whose own insert would search all the keys.
    bool key(string_t &name) {
        Frame &frame = frames_.back();
        auto &items = static_cast<Json::object_t::Container &>(*frame.value->get_ptr<Json::object_t *>());
        const auto found = frame.keys.find(name);
        if (found != frame.keys.end()) {
            // A repeated key reuses its first slot: {"a":1,"b":2,"a":3} ends as a = 3, b = 2.
            slot_ = &items[found->second].second;
            *slot_ = nullptr;
            return true;
        }
        // The index must take its copy of the name before the next line moves the name away.
        frame.keys.emplace(name, items.size());
        items.emplace_back(std::move(name), nullptr);
        slot_ = &items.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    // An open container, and the position of each key in it when it is an object. The pointer
    // stays valid because a parent gets no new items until its open child is closed, so its
    // storage cannot move meanwhile.
    struct Frame {
        Json *value;
        std::unordered_map<std::string, std::size_t> keys;
    };

    // Where the next value goes: the root, the slot of the last key, or the open array's end.
    Json *target(Json &&value) {
        if (frames_.empty()) {
            root = std::move(value);
            return &root;
        }
        Json &parent = *frames_.back().value;
        if (parent.is_array()) {
            auto &items = *parent.get_ptr<Json::array_t *>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *slot_ = std::move(value);
        // slot_ may point into a nested object that has since closed, but the parser reports a new
        // key before the next member's value, and that sets it again.
        return slot_;
    }

    bool put(Json &&value) {
        target(std::move(value));
        return true;
    }

    bool open(Json &&container) {
        // Checked before the container is placed: 200 levels may be open at once, and the 201st
        // ends the parse.
        if (frames_.size() >= std::size_t(kMaxDepth)) return false;
        Json *placed = target(std::move(container));
        frames_.push_back(Frame{placed, {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    std::vector<Frame> frames_;
    Json *slot_ = nullptr;
};

} // namespace

std::optional<Json> parseBounded(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) return std::nullopt;
    BoundedBuilder builder;
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                    /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) return std::nullopt;
    // The root is a member, so without the move it would be copied, and copying recurses through
    // the levels.
    return std::move(builder.root);
}

std::optional<Json> parseBounded(const QByteArray &text, std::size_t maxBytes) {
    return parseBounded(std::string_view(text.constData(), std::size_t(text.size())), maxBytes);
}

} // namespace corvela::json
