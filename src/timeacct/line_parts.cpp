#include "timeacct/line_parts.hpp"

namespace tollog::timeacct {

bool DisconnectParts::piece(std::string_view text) {
    if (!head_.full()) head_.append(text);
    if (marked_) {
        taken_.append(text);
        return !taken_.full();
    }
    // A marker that begins in the characters kept from before.
    const std::string_view kept = tail_.view();
    if (!kept.empty()) {
        std::array<char, 2 * (kMarker - 1)> joint{};
        std::memcpy(joint.data(), kept.data(), kept.size());
        const std::size_t more = std::min(text.size(), kMarker - 1);
        std::memcpy(joint.data() + kept.size(), text.data(), more);
        const std::string_view window(joint.data(), kept.size() + more);
        const std::size_t at = window.find(kElapsedTimeMarker);
        if (at != std::string_view::npos && at < kept.size()) {
            marked_ = true;
            taken_.append(text.substr(at + kMarker - kept.size()));
            return !taken_.full();
        }
    }
    const std::size_t at = quick::find_marker(text);
    if (at != std::string_view::npos) {
        marked_ = true;
        taken_.append(text.substr(at + kMarker));
        return !taken_.full();
    }
    // The last three characters of the line so far.
    if (text.size() >= kMarker - 1) {
        tail_.assign(text.substr(text.size() - (kMarker - 1)));
    } else {
        std::array<char, 2 * (kMarker - 1)> joint{};
        if (!kept.empty()) std::memcpy(joint.data(), kept.data(), kept.size());
        if (!text.empty()) std::memcpy(joint.data() + kept.size(), text.data(), text.size());
        const std::size_t length = kept.size() + text.size();
        const std::size_t keep = std::min(length, kMarker - 1);
        tail_.assign(std::string_view(joint.data() + length - keep, keep));
    }
    return true;
}

void DisconnectParts::end() {
    const std::string_view head = head_.view();
    code_ = head.size() <= 2 ? std::string_view{} : head.substr(2, 5);
    field_ = marked_ ? taken_.view() : head.size() <= 3 ? std::string_view{} : head.substr(3, kFieldLength);
}

void DateLineCopy::decide() {
    decided_ = true;
    is_date_ = timeacct::is_date_line(head_.text(), match_);
    if (is_date_) out_.put_text(head_.text());
}

bool DateLineCopy::piece(std::string_view text) {
    if (!decided_) {
        const std::size_t held = head_.text().size();
        if (head_.piece(text)) return true;  // not yet L+1 characters
        decide();
        text.remove_prefix(head_.text().size() - held);
    }
    if (is_date_) out_.put_text(text);
    return is_date_;
}

void DateLineCopy::end() {
    if (!decided_) decide();
    if (is_date_) out_.end_line();
}

}  // namespace tollog::timeacct
