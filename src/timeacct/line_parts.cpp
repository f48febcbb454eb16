#include "timeacct/line_parts.hpp"

namespace tollog::timeacct {

bool DisconnectParts::piece(std::string_view text) {
    if (!head_.full()) head_.append(text);
    if (marked_) {
        taken_.append(text);
        return !taken_.full();
    }
    // The characters kept from before and the first of this piece: a
    // marker that begins in the former ends in the latter.
    const std::string_view kept = tail_.view();
    SmallText<2 * (kMarker - 1)> joint;
    joint.assign(kept);
    joint.append(text.substr(0, kMarker - 1));
    std::size_t field = std::string_view::npos;  // where it begins in the piece
    if (const std::size_t at = joint.view().find(kElapsedTimeMarker); at < kept.size())
        field = at + kMarker - kept.size();
    else if (const std::size_t marker = quick::find_marker(text); marker != std::string_view::npos)
        field = marker + kMarker;
    if (field != std::string_view::npos) {
        marked_ = true;
        taken_.append(text.substr(field));
        return !taken_.full();
    }
    // The last three characters of the line so far.
    const std::string_view last = text.size() >= kMarker - 1 ? text : joint.view();
    tail_.assign(last.substr(last.size() - std::min(last.size(), kMarker - 1)));
    return true;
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
        // Drops what the head took, already written by decide(): with L = 5 and 4 held, a piece of
        // 10 loses 2.
        text.remove_prefix(head_.text().size() - held);
    }
    if (is_date_) out_.put_text(text);
    return is_date_;
}

void DateLineCopy::end() {
    // A line of at most L characters is still undecided here.
    if (!decided_) decide();
    if (is_date_) out_.end_line();
}

}  // namespace tollog::timeacct
