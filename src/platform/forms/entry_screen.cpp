#include "platform/forms/entry_screen.h"

#include <optional>
#include <vector>

#include "platform/forms/picture_field.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace shdial::forms {
namespace {

namespace kb = keyboard;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kCtrlY = 25;  // clears the field

// Cursor shapes (start and end scan line of the 8-line cell): the underline of the start-up
// shape while typing overwrites, the lower half of the cell while it inserts.
constexpr uint8_t kOverwriteStart = 6;
constexpr uint8_t kInsertStart = 4;
constexpr uint8_t kCursorEnd = 7;

struct FieldSpec {
  std::string prompt;
  int prompt_row;
  int prompt_column;
  std::string picture;
  int row;
  int column;
  int width;
  int help_number;
  std::string* value;
  std::size_t max_length;
  bool required;
};

}  // namespace

struct EntryScreen::State {
  uint8_t prompt_attr = 0x07;
  uint8_t field_attr = 0x70;
  uint8_t edited_field_attr = 0x1F;
  uint8_t edited_prompt_attr = 0x0F;
  PictureChars chars;
  bool required = false;
  PreEditHook hook;
  std::vector<FieldSpec> specs;
  // While Run edits: one editor per field.
  std::vector<PictureField> fields;
  int current = 0;
  bool insert = false;
  bool required_hint = false;  // the current field's prompt blinks: it must be filled first

  void DrawPrompt(int n, bool edited) const;
  void DrawField(int n, bool edited) const;
  void PlaceCursor() const;
  void Enter(int n, EntryScreen& screen);
  void Leave();
  // The next field with input positions from `from` on in direction `step` (wrapping), or
  // nullopt when no field takes input.
  std::optional<int> NextEditable(int from, int step) const;
  // The first required field left blank, or nullopt.
  std::optional<int> BlankRequired() const;
  bool EditKey(uint8_t key);
  bool EditExtendedKey(uint8_t scan_code);
  void WriteBack() const;
};

void EntryScreen::State::DrawPrompt(int n, bool edited) const {
  const FieldSpec& s = specs[n];
  uint8_t attr = edited ? edited_prompt_attr : prompt_attr;
  if (edited && required_hint) attr |= kBlinkBit;
  screen::FastWrite(s.prompt, s.prompt_row, s.prompt_column, attr);
}

void EntryScreen::State::DrawField(int n, bool edited) const {
  const FieldSpec& s = specs[n];
  screen::FastWrite(fields[n].Cells(), s.row, s.column, edited ? edited_field_attr : field_attr);
}

void EntryScreen::State::PlaceCursor() const {
  const FieldSpec& s = specs[current];
  screen::GotoXY(s.column + fields[current].CursorCell(), s.row);
  screen::SetCursorShape(insert ? kInsertStart : kOverwriteStart, kCursorEnd);
}

void EntryScreen::State::Leave() {
  DrawPrompt(current, false);
  DrawField(current, false);
  required_hint = false;
}

void EntryScreen::State::Enter(int n, EntryScreen& screen) {
  current = n;
  insert = false;
  fields[n].CursorToStart();
  if (hook) hook(screen);
  DrawPrompt(n, true);
  DrawField(n, true);
  PlaceCursor();
}

std::optional<int> EntryScreen::State::NextEditable(int from, int step) const {
  const int count = static_cast<int>(fields.size());
  for (int i = 0; i < count; ++i) {
    const int n = ((from + step * i) % count + count) % count;
    if (fields[n].HasInput()) return n;
  }
  return std::nullopt;
}

std::optional<int> EntryScreen::State::BlankRequired() const {
  for (size_t n = 0; n < fields.size(); ++n) {
    if (specs[n].required && fields[n].HasInput() && fields[n].IsBlank()) {
      return static_cast<int>(n);
    }
  }
  return std::nullopt;
}

// A plain key inside the field; false when it is refused.
bool EntryScreen::State::EditKey(uint8_t key) {
  PictureField& f = fields[current];
  switch (key) {
    case kb::kBackspace:
      return f.DeleteBeforeCursor();
    case kCtrlY:
      return f.Clear();
    default:
      return key >= ' ' && f.Type(key, insert);
  }
}

bool EntryScreen::State::EditExtendedKey(uint8_t scan_code) {
  PictureField& f = fields[current];
  switch (scan_code) {
    case kb::kLeft:
      return f.MoveLeft();
    case kb::kRight:
      return f.MoveRight();
    case kb::kHome:
      return f.MoveHome();
    case kb::kEnd:
      return f.MoveEnd();
    case kb::kDel:
      return f.DeleteAtCursor();
    case kb::kIns:
      insert = !insert;
      return true;
    default:
      return false;
  }
}

void EntryScreen::State::WriteBack() const {
  for (size_t n = 0; n < fields.size(); ++n) {
    if (!fields[n].Changed()) continue;
    std::string value = fields[n].Value();
    if (value.size() > specs[n].max_length) value.resize(specs[n].max_length);
    *specs[n].value = std::move(value);
  }
}

EntryScreen::EntryScreen() : state_(std::make_unique<State>()) {}

EntryScreen::~EntryScreen() = default;

void EntryScreen::SetAttributes(uint8_t prompt, uint8_t field, uint8_t edited_field,
                                uint8_t edited_prompt) {
  state_->prompt_attr = prompt;
  state_->field_attr = field;
  state_->edited_field_attr = edited_field;
  state_->edited_prompt_attr = edited_prompt;
}

void EntryScreen::SetPictureChars(char picture_char, std::string_view allowed) {
  state_->chars.Bind(picture_char, allowed);
}

void EntryScreen::SetRequired(bool on) { state_->required = on; }

void EntryScreen::AddStringField(std::string_view prompt, int prompt_row, int prompt_column,
                                 std::string_view picture, int field_row, int field_column,
                                 int width, int help_number, std::string* value,
                                 std::size_t max_length) {
  state_->specs.push_back({std::string(prompt), prompt_row, prompt_column, std::string(picture),
                           field_row, field_column, width, help_number, value, max_length,
                           state_->required});
}

void EntryScreen::SetPreEditHook(PreEditHook hook) { state_->hook = std::move(hook); }

int EntryScreen::CurrentField() const { return state_->current; }

ExitCommand EntryScreen::Run() {
  State& s = *state_;
  s.fields.clear();
  s.fields.reserve(s.specs.size());
  for (const FieldSpec& spec : s.specs) {
    s.fields.emplace_back(spec.picture, spec.width, s.chars);
    s.fields.back().LayIn(*spec.value);
  }
  const uint16_t cursor_shape = screen::GetCursorShape();
  for (size_t n = 0; n < s.fields.size(); ++n) {
    s.DrawPrompt(static_cast<int>(n), false);
    s.DrawField(static_cast<int>(n), false);
  }
  const std::optional<int> first = s.NextEditable(0, 1);
  if (first) s.Enter(*first, *this);

  std::optional<ExitCommand> exit;
  while (!exit) {
    const uint8_t key = kb::ReadKey();
    const uint8_t scan_code = key == 0 ? kb::ReadKey() : 0;
    std::optional<ExitCommand> wanted;
    int step = 0;
    if (key == kb::kCtrlEnter) {
      wanted = ExitCommand::kSave;
    } else if (key == kb::kEscape) {
      wanted = ExitCommand::kEscape;
    } else if (key == kb::kEnter || key == kb::kTab || (key == 0 && scan_code == kb::kDown)) {
      step = 1;
    } else if (key == 0 && (scan_code == kb::kShiftTab || scan_code == kb::kUp)) {
      step = -1;
    }
    if (!first) {
      exit = wanted;
      continue;
    }
    if (wanted) {
      const std::optional<int> blank = s.BlankRequired();
      if (!blank) {
        exit = wanted;
        continue;
      }
      // Held in the required field: its prompt blinks until the user leaves the field.
      if (*blank != s.current) {
        s.Leave();
        s.Enter(*blank, *this);
      }
      s.required_hint = true;
      s.DrawPrompt(s.current, true);
      continue;
    }
    if (step != 0) {
      s.Leave();
      s.Enter(*s.NextEditable(s.current + step, step), *this);
      continue;
    }
    // Refused keys change nothing; the PC's short beep has no counterpart here.
    if (key == 0 ? s.EditExtendedKey(scan_code) : s.EditKey(key)) {
      s.DrawField(s.current, true);
      s.PlaceCursor();
    }
  }
  if (first) s.Leave();
  s.WriteBack();
  s.fields.clear();
  screen::SetCursorShape(static_cast<uint8_t>(cursor_shape >> 8),
                         static_cast<uint8_t>(cursor_shape & 0xFF));
  return *exit;
}

}  // namespace shdial::forms
