#include "screenkit/entry_editor.hpp"

#include <algorithm>

#include "terminal/keys/scan_codes.hpp"

namespace tollog::screenkit {
namespace {

constexpr char kCtrlC = 3;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEsc = 27;

namespace scan = terminal::scan;

constexpr std::size_t kTabStop = 8;

bool typable(unsigned char code) { return code >= 32 && code != 127; }

}  // namespace

EntryEditor::Effect EntryEditor::press(std::string_view key) {
    if (key.size() == 2 && key[0] == '\0') return extended(static_cast<unsigned char>(key[1]));
    if (key.size() != 1) return Effect::Refused;

    switch (key[0]) {
        case kCtrlC:
            return Effect::Break;
        case kEnter:
            return Effect::Enter;
        case kBackspace:
            backspace();
            return Effect::Taken;
        case kTab:
            return tab();
        case kEsc:
            text_.clear();
            cursor_ = 0;
            insert_ = false;
            return Effect::Taken;
        default:
            return character(key[0]);
    }
}

EntryEditor::Effect EntryEditor::character(char c) {
    if (!typable(static_cast<unsigned char>(c))) return Effect::Refused;
    if (insert_ || cursor_ == text_.size()) {
        if (text_.size() == kLongest) return Effect::Refused;
        text_.insert(cursor_, 1, c);
    } else {
        text_[cursor_] = c;
    }
    ++cursor_;
    return Effect::Taken;
}

// Blanks up to the next position (counted from 0) that is a multiple of 8,
// at least one; typed like that many blanks, but all or none of them.
EntryEditor::Effect EntryEditor::tab() {
    const std::size_t count = kTabStop - cursor_ % kTabStop;
    const std::size_t length = insert_ ? text_.size() + count : std::max(text_.size(), cursor_ + count);
    if (length > kLongest) return Effect::Refused;
    if (insert_) {
        text_.insert(cursor_, count, ' ');
    } else {
        text_.resize(length, ' ');
        text_.replace(cursor_, count, count, ' ');
    }
    cursor_ += count;
    return Effect::Taken;
}

EntryEditor::Effect EntryEditor::extended(int code) {
    switch (code) {
        case scan::ins:
            insert_ = !insert_;
            return Effect::Taken;
        case scan::del:
            if (cursor_ < text_.size()) text_.erase(cursor_, 1);
            return Effect::Taken;
        case scan::ctrl_end:
            text_.erase(cursor_);
            insert_ = false;
            return Effect::Taken;
        case scan::f11:
        case scan::f12:
            return Effect::Taken;
        default:
            break;
    }
    if (code >= scan::f1 && code <= scan::f10) return Effect::Taken;

    // What is left of the known keys moves the cursor, and moving the cursor
    // ends insert mode.
    switch (code) {
        case scan::left:
            if (cursor_ > 0) --cursor_;
            break;
        case scan::right:
            if (cursor_ < text_.size()) ++cursor_;
            break;
        case scan::ctrl_left:
            word_left();
            break;
        case scan::ctrl_right:
            word_right();
            break;
        case scan::home:
            cursor_ = 0;
            break;
        case scan::end:
            cursor_ = text_.size();
            break;
        default:
            return Effect::Refused;
    }
    insert_ = false;
    return Effect::Taken;
}

// The character left of the cursor goes; at the start of the entry the one
// under the cursor goes instead.
void EntryEditor::backspace() {
    if (cursor_ > 0) {
        --cursor_;
        text_.erase(cursor_, 1);
    } else if (!text_.empty()) {
        text_.erase(0, 1);
    }
}

// To the start of this word, or of the word before when already there.
void EntryEditor::word_left() {
    while (cursor_ > 0 && text_[cursor_ - 1] == ' ') --cursor_;
    while (cursor_ > 0 && text_[cursor_ - 1] != ' ') --cursor_;
}

// To the start of the next word, or to the end when there is none.
void EntryEditor::word_right() {
    while (cursor_ < text_.size() && text_[cursor_] != ' ') ++cursor_;
    while (cursor_ < text_.size() && text_[cursor_] == ' ') ++cursor_;
}

}  // namespace tollog::screenkit
