// Splitting a Windows command line into the program name and its arguments, as the
// Windows C runtime does when a program starts:
// - leading blanks (spaces and tabs) are skipped;
// - the program name runs to the first blank outside double quotes; its quotes are
//   removed and its backslashes are plain characters;
// - each argument runs to the next blank outside double quotes; 2n backslashes before a
//   double quote give n backslashes and the quote opens or closes quoting, 2n+1 give n
//   backslashes and a literal quote; backslashes before anything else stay as they are;
//   inside quotes, two double quotes give one literal quote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace netsift::platform {

// The program name first, then the arguments; empty for a line of blanks only.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

}  // namespace netsift::platform
