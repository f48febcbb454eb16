// Console input over arbitrary entries and arbitrary key sequences; the
// first input byte chooses the mode.
// - parse: any bytes as a typed entry. An accepted item is a piece of the
//   entry and reads back as itself; an entry without quotation marks is
//   refused exactly when it holds a comma.
// - keys: any keys (a byte each, code 0 and a scan code for extended keys)
//   to the editor, which keeps its cursor inside an entry of at most 255
//   typable characters; and the same keys to the console input at a
//   position on the screen chosen by the input, which returns the parsed
//   entry the editor ends with, asking again after a refused one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "screenkit/console.hpp"
#include "screenkit/console_input.hpp"
#include "screenkit/entry_editor.hpp"
#include "screenkit/entry_parser.hpp"
#include "support/scripted_keyboard.hpp"
#include "terminal/process/program_exit.hpp"

using tollog::fuzz::visible;
using tollog::screenkit::EntryEditor;
using tollog::screenkit::parse_entry;

namespace {

void parse(std::string_view entry) {
    const std::optional<std::string> item = parse_entry(entry);
    if (entry.find('"') == std::string_view::npos)
        FUZZ_CHECK(item.has_value() == (entry.find(',') == std::string_view::npos), visible(entry));
    if (!item) return;
    FUZZ_CHECK(entry.find(*item) != std::string_view::npos, "not a piece of the entry: " + visible(entry));
    const std::size_t at = entry.find_first_not_of(" \t\n");
    if (at != std::string_view::npos && entry[at] == '"') {
        FUZZ_CHECK(item->find('"') == std::string::npos, visible(entry));
        FUZZ_CHECK(parse_entry(" \"" + *item + "\" ") == *item, visible(entry));
    } else {
        FUZZ_CHECK(item->find(',') == std::string::npos, visible(entry));
        FUZZ_CHECK(item->empty() || item->back() != ' ', visible(entry));
        FUZZ_CHECK(parse_entry(*item) == *item, "does not read back: " + visible(entry));
    }
}

void check_editor(const EntryEditor& editor) {
    const std::string& text = editor.text();
    FUZZ_CHECK(text.size() <= EntryEditor::kLongest, "entry too long");
    FUZZ_CHECK(editor.cursor() <= text.size(), "cursor outside the entry: " + visible(text));
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        FUZZ_CHECK(code >= 32 && code != 127, "untypable character in " + visible(text));
    }
}

void keys(tollog::fuzz::Input& input) {
    const float row = 1 + input.byte() % 25;
    const float column = 1 + input.byte() % 80;
    std::vector<std::string> script;
    while (!input.empty()) {
        const std::uint8_t b = input.byte();
        if (b == 0)
            script.push_back(std::string(1, '\0') + static_cast<char>(input.byte()));
        else
            script.emplace_back(1, static_cast<char>(b));
    }

    // What the console input must return: the first entry the parsing
    // takes; nothing when the keys run out or Ctrl+C comes first.
    std::optional<std::string> expected;
    bool breaks = false;
    EntryEditor editor;
    for (const std::string& key : script) {
        const EntryEditor::Effect effect = editor.press(key);
        check_editor(editor);
        if (effect == EntryEditor::Effect::Break) {
            breaks = true;
            break;
        }
        if (effect == EntryEditor::Effect::Enter) {
            if ((expected = parse_entry(editor.text()))) break;
            editor = EntryEditor();
        }
    }

    tollog::testing::NullSink sink;
    tollog::testing::ScriptedKeyboard keyboard(script);
    tollog::screenkit::Console console(sink, keyboard);
    console.move_cursor(row, column);
    std::optional<std::string> returned;
    bool exited = false;
    try {
        returned = tollog::screenkit::console_input(console, [] {});
    } catch (const tollog::testing::ScriptExhausted&) {
        // The keys ran out, or the break sequence waits for its key.
    } catch (const tollog::terminal::ProgramExit& exit) {
        exited = true;
        FUZZ_CHECK(exit.status() == 0, "break with a status");
    }
    FUZZ_CHECK(returned == expected, "returned " + visible(returned.value_or("<none>")) +
                                         ", the editor gives " + visible(expected.value_or("<none>")));
    FUZZ_CHECK(!exited || breaks, "ended without Ctrl+C");
    const auto& frame = console.frame();
    FUZZ_CHECK(frame.cursor_row >= 1 && frame.cursor_row <= 25 && frame.cursor_column >= 1 &&
                   frame.cursor_column <= 80,
               "cursor off the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tollog::fuzz::Input input(data, size);
    if (input.byte() % 2 == 0) {
        parse(input.rest());
    } else {
        keys(input);
    }
    return 0;
}
