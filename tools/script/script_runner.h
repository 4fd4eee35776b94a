// The command line of shdial-script:
//
//   shdial-script --keys SCRIPT --out DIR      (or --keys-file FILE in place of --keys)
//
// runs the program on the headless display in the current directory, fed by the key script,
// and writes the numbered snapshots into DIR (created if missing; numbered snapshot files of an
// earlier run there are removed first). The exit code is the
// program's, or 124 when the script ran out while the program waited for a key; 64 for a bad
// command line or key script, 74 when DIR cannot be made or written.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace shdial::script {

inline constexpr int kUsageError = 64;
inline constexpr int kOutputError = 74;

int RunScriptCommand(std::span<const std::string_view> args, const std::function<void()>& program);

}  // namespace shdial::script
