/* SPDX-License-Identifier: MIT */
// The launcher's shortcut, decided before Clang is loaded.
#ifndef ZO_CHECK_SHORTCUT_H
#define ZO_CHECK_SHORTCUT_H

#include <string>
#include <vector>

// False only when no unit of the compiler command (compiler_command[0] the
// compiler) can call a function of the family or one marked ZO_FORMAT.
bool command_may_call_zo(const std::vector<std::string> &compiler_command);

#endif
