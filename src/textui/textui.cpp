#include "textui/textui.h"

#include <string>

#include "platform/files.h"
#include "platform/screen.h"

namespace shdial {
namespace {

constexpr std::size_t kMaxLineLength = 80;
// A start line with bit 5 set switches the cursor off.
constexpr uint8_t kHiddenLine = 32;

constexpr int kFrameColour = 3;       // cyan
constexpr int kCreditBackground = 1;  // blue
constexpr int kCreditColour = 11;     // light cyan
constexpr int kCreditColumn = 9;
constexpr int kCreditRow = 24;
constexpr std::string_view kCreditLine =
    "SHADOWDIAL \xFA Lunar eclipses 1800-2300 \xFA by the SHADOWDIAL authors";

std::string_view CutToLine(std::string_view text) { return text.substr(0, kMaxLineLength); }

}  // namespace

CursorRecord& ProgramCursor() {
  static CursorRecord record;
  return record;
}

void UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void GetCursorShape(CursorRecord& record) { record.shape = screen::GetCursorShape(); }

void SetCursorShape(CursorRecord& /*record*/, uint8_t start_line, uint8_t end_line) {
  screen::SetCursorShape(start_line, end_line);
}

void SaveCursor(CursorRecord& record) {
  GetCursorShape(record);
  record.shape_copy = record.shape;
}

void HideCursor(CursorRecord& record) { SetCursorShape(record, kHiddenLine, kHiddenLine); }

void RestoreCursor(CursorRecord& record) {
  SetCursorShape(record, static_cast<uint8_t>(record.shape >> 8),
                 static_cast<uint8_t>(record.shape & 0xFF));
}

void WriteCentred(int row, std::string_view text) {
  text = CutToLine(text);
  // A full 80-character line would start left of column 1; it starts at the margin instead.
  int column = 40 - static_cast<int>(text.size() / 2);
  if (column < 1) column = 1;
  screen::GotoXY(column, row);
  screen::Write(text);
}

void WriteAt(int column, int row, std::string_view text) {
  screen::GotoXY(column, row);
  screen::Write(CutToLine(text));
}

void WriteAtInColour(int colour, int column, int row, std::string_view text) {
  screen::TextColor(colour);
  WriteAt(column, row, text);
}

void EraseFile(std::string_view name) {
  files::UntypedFile file;
  file.Assign(name);
  file.Reset(128, files::IoCheck::kOff);
  file.Close(files::IoCheck::kOff);
  files::Erase(name, files::IoCheck::kOff);
  files::IoResult();  // a failed erase is nobody's business
}

bool DiskIsWritable() {
  // The probe is made under a name that is free, so that no file of the user is emptied or
  // deleted: "TEST.TST", else "TEST1.TST" and on.
  constexpr int kProbeNames = 100;
  for (int n = 0; n < kProbeNames; ++n) {
    const std::string name = n == 0 ? "TEST.TST" : "TEST" + std::to_string(n) + ".TST";
    files::CreateNew(name, files::IoCheck::kOff);
    const uint16_t result = files::IoResult();
    if (result == files::kFileExists) continue;
    if (result != 0) return false;
    EraseFile(name);
    return true;
  }
  return false;
}

void DrawFrame() {
  screen::TextBackground(kFrameColour);
  for (int column = 1; column <= 79; ++column) WriteAt(column, 1, " ");
  for (int row = 1; row <= 21; ++row) WriteAt(1, row, "  ");
  for (int column = 1; column <= 80; ++column) WriteAt(column, 22, " ");
  for (int row = 1; row <= 21; ++row) WriteAt(79, row, "  ");
  screen::TextBackground(kCreditBackground);
  WriteAtInColour(kCreditColour, kCreditColumn, kCreditRow, kCreditLine);
}

}  // namespace shdial
